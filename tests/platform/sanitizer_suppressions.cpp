// Fontconfig keeps its configuration until FcFini, which nothing calls at exit; the leak
// checker of address-sanitizer builds would report those blocks as leaks of every menu test.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}

// Thread-sanitizer builds: Mesa's software rasteriser synchronises its own threads in code the
// sanitizer cannot see.
extern "C" __attribute__((visibility("default"), used)) const char* __tsan_default_suppressions() {
  return "race:swrast_dri.so\n";
}
