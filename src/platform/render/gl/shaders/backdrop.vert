// One triangle over the whole view at the far plane, so the depth test leaves it only the
// pixels no mesh covered.
out float vDown;  // 0 at the top of the view, 1 at the bottom
void main() {
  vec2 corner = vec2(float((gl_VertexID & 1) << 2), float((gl_VertexID & 2) << 1)) - 1.0;
  vDown = 0.5 - corner.y * 0.5;
  gl_Position = vec4(corner, 1.0, 1.0);
}
