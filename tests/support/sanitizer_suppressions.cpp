// Sanitizer suppressions linked into every test binary. Only third-party libraries are listed,
// each with why its reports are not ours; a report from our own code always fails the run.
// (The sanitizer runtimes look these hooks up by name, so they must stay visible.)

extern "C" __attribute__((visibility("default"), used)) const char* __tsan_default_suppressions() {
  return
      // Mesa's software rasteriser hands work to threads of its own and synchronises them in
      // code the thread sanitizer cannot see.
      "race:swrast_dri.so\n"
      // The simulated recorders encode their H.265 loops with x265, whose worker pool
      // synchronises in uninstrumented code; its threads outlive the test that started them.
      "race:libx265.so\n"
      // A stream decoded with libavcodec's frame threads: its threads hand pictures and their
      // reference-counted buffers to the decoding thread with atomics in FFmpeg's uninstrumented
      // code, so the sanitizer sees the buffers freed by one thread after another wrote them.
      "race:libavutil.so\n"
      "race:libavcodec.so\n";
}

extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
  return
      // x265 keeps a few row buffers past its encoder's close.
      "leak:libx265.so\n"
      // Fontconfig keeps its configuration until FcFini, which nothing calls at exit.
      "leak:libfontconfig.so\n"
      // Mesa's software rasteriser leaks its feedback-mode buffer with each context that used it.
      "leak:swrast_dri.so\n";
}
