// "_Color" lit by the scene's light: hemisphere ambient, wrapped diffuse, a small specular
// highlight and a rim. Back faces are culled, so every fragment faces the camera's side.
in vec3 vWorld;
in vec3 vNormal;
flat in vec4 vColor;  // rgb linear, alpha as given
#ifdef SHADOWS
in vec3 vLight;
#endif
uniform vec3 uLightDirection;  // the way the light travels
uniform vec3 uLightColor;      // linear, times intensity
uniform vec3 uSky;             // linear ambient from above
uniform vec3 uGround;          // linear ambient from below
uniform vec3 uCameraPosition;
out vec4 fragColor;

void main() {
  vec3 l = -uLightDirection;
  vec3 n = normalize(vNormal);
  vec3 v = normalize(uCameraPosition - vWorld);
  vec3 base = vColor.rgb;
#ifdef SHADOWS
  float shadow = Shadow(vLight);
#else
  float shadow = 1.0;
#endif
  float ndl = dot(n, l);
  float diffuse = max((ndl + 0.15) / 1.15, 0.0) * shadow;
  vec3 ambient = mix(uGround, uSky, n.y * 0.5 + 0.5);
  vec3 h = normalize(l + v);
  float specular = Pow48(max(dot(n, h), 0.0)) * 0.2 * shadow * step(0.0, ndl);
  float rim = Pow3(1.0 - max(dot(n, v), 0.0)) * 0.22;
  vec3 c = base * (ambient + uLightColor * diffuse) + uLightColor * specular + uSky * rim;
  fragColor = vec4(ToDisplay(Shoulder(c)) * Vignette(), vColor.a);
}
