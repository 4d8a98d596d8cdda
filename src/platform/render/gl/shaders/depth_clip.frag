// The object on the print bed casts only what is printed of it.
in vec3 vWorld;
uniform float uClipOffset;
uniform mat4 uClipFrame;
void main() {
  if ((uClipFrame * vec4(vWorld, 1.0)).z > uClipOffset) discard;
}
