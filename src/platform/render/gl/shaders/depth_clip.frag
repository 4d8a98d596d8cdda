// The object on the print bed casts only what is printed of it.
in float vCut;
void main() {
  if (vCut < 0.0) discard;
}
