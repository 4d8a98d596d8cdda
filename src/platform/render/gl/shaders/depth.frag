// A closed mesh writes its depth and nothing else.
void main() {}
