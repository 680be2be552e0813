// Unicorn 2.0.1 never frees the bitmap it builds for a page of code that the guest keeps writing
// into: a leak inside the library, reported at exit by the sanitizer build. Suppressed by that
// function's name only, for every fuzz target (those that run no guest never reach it).
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() {
  return "leak:tb_invalidate_phys_page_fast\n";
}
