// What LeakSanitizer leaves out of its report in every test binary: fontconfig keeps its
// configuration for the life of the process and frees it never.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
