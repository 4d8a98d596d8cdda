// Coverage of a rounded rectangle, cut to its fill amount from the left or from the bottom.
in vec2 vLocal;
in vec2 vUv;
flat in vec2 vSize;
flat in vec4 vColor;
flat in vec4 vShape;
out vec4 fragColor;

float Coverage() {
  float r = min(vShape.x, 0.5 * min(vSize.x, vSize.y));
  vec2 q = abs(vLocal - 0.5 * vSize) - (0.5 * vSize - r);
  float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
  float c = clamp(0.5 - d, 0.0, 1.0);
  float along = vShape.z > 0.5 ? vShape.y * vSize.y - (vSize.y - vLocal.y) : vShape.y * vSize.x - vLocal.x;
  return c * clamp(along + 0.5, 0.0, 1.0);
}
