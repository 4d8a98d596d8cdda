// Every UI element is a quad in pixels (top-left origin, y down), batched many to a draw:
// each vertex carries its element's rect size, colour and shape.
layout(location = 0) in vec2 aPosition;  // pixels
layout(location = 1) in vec2 aLocal;     // pixels from the rect's top-left corner
layout(location = 2) in vec2 aSize;      // the rect, pixels
layout(location = 3) in vec2 aUv;
layout(location = 4) in vec4 aColor;     // straight alpha
layout(location = 5) in vec4 aShape;     // corner radius, fill amount, 1 when filled from the bottom, unused
uniform vec2 uScreen;
out vec2 vLocal;
out vec2 vUv;
flat out vec2 vSize;
flat out vec4 vColor;
flat out vec4 vShape;
void main() {
  vLocal = aLocal;
  vUv = aUv;
  vSize = aSize;
  vColor = aColor;
  vShape = aShape;
  gl_Position = vec4(aPosition.x / uScreen.x * 2.0 - 1.0, 1.0 - aPosition.y / uScreen.y * 2.0, 0.0, 1.0);
}
