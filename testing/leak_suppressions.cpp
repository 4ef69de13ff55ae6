// What LeakSanitizer leaves out of its report in every test binary and the sanitized program:
// fontconfig keeps its configuration for the life of the process and frees it never, and so
// does the D-Bus library the desktop's platform plugin opens.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\nleak:libdbus-1.so\n";
}
