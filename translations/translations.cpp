// The library holds only the built translations (a resource); this empty
// unit gives it something to compile.
