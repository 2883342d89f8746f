// The system's H.265 encoder library keeps a few row buffers past its close; that is its own
// leak, not ours, so leak checks of address-sanitizer runs pass over it. (The sanitizer runtime
// looks the hook up by name, so it must be visible.)
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
  return "leak:libx265.so\n";
}
