// Behind the room: a gentle fall from a lighter top to a deeper bottom reads as space
// rather than a wall.
in float vDown;
uniform vec4 uColor;   // top
uniform vec4 uColor2;  // bottom
out vec4 fragColor;
void main() { fragColor = vec4(mix(uColor.rgb, uColor2.rgb, vDown) * Vignette(), 1.0); }
