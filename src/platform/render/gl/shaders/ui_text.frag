// A text: glyph coverage in red, and in green the dark edge (outline and drop shadow) that
// was spread out when the text was rendered. Dark text needs no dark edge to stand out.
in vec2 vUv;
flat in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
  vec2 t = texture(uTexture, vUv).rg;
  float light = smoothstep(0.3, 0.6, dot(vColor.rgb, vec3(0.299, 0.587, 0.114)));
  float dark = t.g * light;
  fragColor = vec4(vColor.rgb * vColor.a * t.r, vColor.a * (t.r + dark * (1.0 - t.r)));
}
