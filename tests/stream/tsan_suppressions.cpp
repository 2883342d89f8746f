// Thread-sanitizer builds: the simulated recorders encode their H.265 loops with x265, whose
// worker pool synchronises in code the sanitizer cannot see. Its reports are not ours.
extern "C" const char* __tsan_default_suppressions() { return "race:libx265.so\n"; }
