// A closed mesh writes its depth and nothing else.
in vec3 vWorld;
void main() {}
