// The object on the print bed casts only what is printed of it.
in float vHeight;
flat in float vClipOffset;
void main() {
  if (vHeight > vClipOffset) discard;
}
