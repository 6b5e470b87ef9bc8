// A program that holds one library whole and links only what the library
// itself names: it builds only when every symbol the library uses comes
// from the library or from a library it names, so that a call to a layer
// above (or to a library of its own layer it does not name) fails the
// build.  Running it does nothing.
int main() { return 0; }
