// Thread-sanitizer builds: Mesa's software rasteriser hands work to threads of its own and
// synchronises them in code the sanitizer cannot see. Those reports are not ours.
extern "C" __attribute__((visibility("default"), used)) const char* __tsan_default_suppressions() {
  return "race:swrast_dri.so\n";
}
