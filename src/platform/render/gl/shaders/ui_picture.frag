// A picture (premultiplied) tinted by the colour, in a rounded, fillable rectangle.
uniform sampler2D uTexture;
void main() { fragColor = vec4(vColor.rgb * vColor.a, vColor.a) * texture(uTexture, vUv) * Coverage(); }
