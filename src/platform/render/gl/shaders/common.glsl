// Shared by the mesh fragment shaders. Lighting runs in linear colour and is encoded for
// display at the end; the vignette darkens the corners of the 3D view a little, which keeps
// the eye on the middle (0 for icons).
uniform vec2 uInverseViewport;
uniform float uVignette;

// The 1/2.2 power as a cubic in the square root (within 1.5 of 255 of it): a software
// rasteriser pays pow() as a logarithm and an exponential for every channel of every pixel,
// and a square root as one instruction.
vec3 ToDisplay(vec3 c) {
  vec3 s = sqrt(clamp(c, 0.0, 1.0));
  return s * (1.2183463 + s * (-0.3788760 + s * 0.1605297));
}
// Linear up to 0.75, then a soft knee, so bright highlights roll off instead of clipping:
// 1 - e^-x with the exponential's first terms (x = 4 times the excess).
vec3 Shoulder(vec3 c) {
  vec3 x = max(c - 0.75, 0.0) * 4.0;
  return min(c, vec3(0.75)) + 0.25 * (1.0 - 1.0 / (1.0 + x * (1.0 + x * (0.5 + x * (1.0 / 6.0)))));
}
// pow() is exp2(log2()) on a software rasteriser; whole powers are a few multiplications.
float Pow3(float x) { return x * x * x; }
float Pow48(float x) {
  float x2 = x * x, x4 = x2 * x2, x8 = x4 * x4, x16 = x8 * x8;
  return x16 * x16 * x16;
}
float Vignette() {
  float d = length((gl_FragCoord.xy * uInverseViewport - 0.5) * 2.0);
  return 1.0 - smoothstep(0.55, 1.5, d) * uVignette;
}

#ifdef SHADOWS
uniform sampler2DShadow uShadowMap;
uniform float uShadowStrength;
uniform vec2 uShadowTexel;
// vLight is already in the map's [0,1] cube. The map's linear filter with depth comparison
// gives a 2x2 percentage-closer result in one lookup; high quality takes four of them.
float Shadow(vec3 p) {
#if SHADOW_TAPS > 1
  vec2 o = uShadowTexel * 0.75;
  float lit = 0.25 * (texture(uShadowMap, vec3(p.xy + vec2(-o.x, -o.y), p.z)) +
                      texture(uShadowMap, vec3(p.xy + vec2(o.x, -o.y), p.z)) +
                      texture(uShadowMap, vec3(p.xy + vec2(-o.x, o.y), p.z)) +
                      texture(uShadowMap, vec3(p.xy + vec2(o.x, o.y), p.z)));
#else
  float lit = texture(uShadowMap, p);
#endif
  // Outside the map nothing casts.
  lit = (p.z >= 1.0 || p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0) ? 1.0 : lit;
  return mix(1.0, lit, uShadowStrength);
}
#else
float Shadow(vec3 p) { return 1.0; }
#endif
