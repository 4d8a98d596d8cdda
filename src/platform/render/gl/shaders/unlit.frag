// "_Color" as it is, no lighting.
in vec3 vWorld;
in vec3 vNormal;
uniform vec4 uColor;
out vec4 fragColor;
void main() { fragColor = vec4(uColor.rgb * Vignette(), uColor.a); }
