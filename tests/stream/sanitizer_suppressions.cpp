// Sanitizer builds: the simulated recorders encode their H.265 loops with x265, whose worker
// pool synchronises in code the thread sanitizer cannot see and which keeps a few encoder
// buffers to the end of the process; fontconfig, which the viewer tests' menus and fonts reach,
// keeps its configuration until FcFini, which nothing calls at exit. Those reports are not ours.
extern "C" __attribute__((visibility("default"))) const char* __tsan_default_suppressions() {
  return "race:libx265.so\n";
}
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
  return "leak:libx265.so\nleak:libfontconfig.so\n";
}
