// A plain rectangle: square corners, not cut, one colour. Most panels and backdrops.
flat in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vec4(vColor.rgb * vColor.a, vColor.a); }
