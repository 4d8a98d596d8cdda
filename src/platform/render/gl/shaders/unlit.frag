// "_Color" as it is, no lighting.
flat in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vec4(vColor.rgb * Vignette(), vColor.a); }
