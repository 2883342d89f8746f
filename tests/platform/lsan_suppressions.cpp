// Fontconfig keeps its configuration until FcFini, which nothing calls at exit; the leak
// checker of address-sanitizer builds would report those blocks as leaks of every menu test.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}
