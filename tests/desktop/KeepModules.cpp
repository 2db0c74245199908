// Preloaded into the program in the sanitizer build on Wayland. Qt's Wayland
// platform starts EGL for its window decorations, and at exit eglTerminate
// unloads Mesa's driver, whose globals still point at what the driver
// allocated; LeakSanitizer scans only what is mapped when the process ends,
// so those blocks would be reported as leaks of the program. Keeping every
// module mapped lets it see them reachable, and a leak of the program's own
// is reported as before.
extern "C" int dlclose(void*)
{
    return 0;
}
