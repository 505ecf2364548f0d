// Under the address sanitiser the leak check runs at exit. The software GL driver leaks a little
// and, by then, has been unloaded again by whoever loaded it (EGL, GLX), so its frames show as an
// unknown module and the suppression file cannot name it. Tests never need to unload a library:
// while this stands in for the C library's dlclose, every loaded library stays loaded to the end
// and scripts/lsan.supp can match the driver's leaks by library name.
#if defined(__SANITIZE_ADDRESS__)
extern "C" int dlclose(void*) { return 0; }
#endif
