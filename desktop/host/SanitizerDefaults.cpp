// Under LeakSanitizer the Java VM's allocations, never freed by design, would
// fail every run of the host; naming only the VM's own libraries keeps leak
// checks on for everything of ours. A window adds the session bus library's
// connection, which SDL's video start opens and nobody closes. Without the
// sanitizer this is unused.

#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }

extern "C" const char* __lsan_default_suppressions() {
  return "leak:libjvm.so\n"
         "leak:Java_java_util_zip_Inflater_init\n"
         "leak:libdbus-1.so\n";
}
#endif
