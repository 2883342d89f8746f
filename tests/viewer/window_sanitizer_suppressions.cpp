// Sanitizer builds of the window tests. Fontconfig keeps the popup menu's font configuration
// until FcFini, which nothing calls at exit; the simulated recorders' x265 keeps a few encoder
// buffers to the end of the process and synchronises its pool, as Mesa's software rasteriser
// does its threads, in code the thread sanitizer cannot see. Those reports are not ours.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libx265.so\n";
}
extern "C" __attribute__((visibility("default"), used)) const char* __tsan_default_suppressions() {
  return "race:libx265.so\nrace:swrast_dri.so\n";
}
