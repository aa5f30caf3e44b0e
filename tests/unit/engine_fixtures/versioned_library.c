/* A library that is only there for its version resource. */
int versioned_library_marker(void) { return 0; }
