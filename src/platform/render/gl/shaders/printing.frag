// The object on the print bed: "_Color" lit, shown only up to "_ClipOffset" in its clipping
// frame; the inside, seen through the cut, is "_InteriorColor" shaded as a flat cap.
in vec3 vWorld;
in vec3 vNormal;
flat in vec4 vColor;  // both rgb linear
flat in vec4 vInteriorColor;
in float vCut;        // how far below the cut, along z of the clipping frame
flat in vec3 vCap;
#ifdef SHADOWS
in vec3 vLight;
#endif
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uSky;
uniform vec3 uGround;
uniform vec3 uCameraPosition;
uniform float uEdgeCut;        // coverage below which a cut edge fragment is dropped
out vec4 fragColor;

void main() {
  // The cut edge comes out of the fragment shader, not from triangle edges, so multisampling
  // alone would leave it jagged: its coverage goes out as alpha, which the multisampled
  // target turns into samples (alpha to coverage is on for this material only).
  float edge = clamp(vCut / max(fwidth(vCut), 1e-6) + 0.5, 0.0, 1.0);
  if (edge < uEdgeCut) discard;
  vec3 l = -uLightDirection;
  vec3 c;
  float alpha;
  if (gl_FrontFacing) {
    vec3 n = normalize(vNormal);
    vec3 v = normalize(uCameraPosition - vWorld);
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
    c = vColor.rgb * (ambient + uLightColor * diffuse) + uLightColor * specular + uSky * rim;
    alpha = vColor.a;
  } else {
    // Seen through the cut: the flat cap of a solid object, facing along the frame's z.
    vec3 cap = vCap;
    float diffuse = max((dot(cap, l) + 0.2) / 1.2, 0.0);
    c = vInteriorColor.rgb * (mix(uGround, uSky, cap.y * 0.5 + 0.5) + uLightColor * diffuse * 0.85);
    alpha = vInteriorColor.a;
  }
  fragColor = vec4(ToDisplay(Shoulder(c)) * Vignette(), alpha * edge);
}
