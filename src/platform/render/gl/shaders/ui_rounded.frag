// A one-colour rectangle with rounded corners or a fill amount (bars, buttons).
void main() { fragColor = vec4(vColor.rgb * vColor.a, vColor.a) * Coverage(); }
