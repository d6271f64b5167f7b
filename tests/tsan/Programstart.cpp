// Built into the ThreadSanitizer build only (scripts/test --tsan), for the
// program and every test.
//
// Qt starts a program by clone(CLONE_VM | CLONE_VFORK): the child runs in the
// parent's memory until it execs. The sanitizer's clone takes every clone for
// a fork and resets its own books in the child, which with CLONE_VM are the
// parent's: from the first program started on it no longer sees the calling
// thread's locks, and reports races on values every thread reads and writes
// under a mutex. Here such a clone becomes a plain fork-like one (what the
// sanitizer does with vfork itself): the child works on a copy of the memory,
// and Qt still learns of the exec, or of why it failed, through its pipe.

#include <cstdarg>
#include <dlfcn.h>
#include <sched.h>
#include <sys/types.h>

// Named on the link line (CMakeLists.txt): it brings this file out of the
// core's archive into every program, before the sanitizer's own clone could
// satisfy the C library's name.
extern "C" void VmtProgramstart() {}

extern "C" int clone(int (*fn)(void*), void* stabel, int flagg, void* arg, ...) noexcept {
    va_list a;
    va_start(a, arg);
    pid_t* const foreldreTid = va_arg(a, pid_t*);
    void* const tls = va_arg(a, void*);
    pid_t* const barnTid = va_arg(a, pid_t*);
    va_end(a);
    using Klon = int (*)(int (*)(void*), void*, int, void*, ...);
    // The sanitizer's own clone, which wraps the C library's.
    static const auto neste = reinterpret_cast<Klon>(dlsym(RTLD_NEXT, "clone"));
    if ((flagg & CLONE_VM) && !(flagg & CLONE_THREAD)) flagg &= ~(CLONE_VM | CLONE_VFORK);
    return neste(fn, stabel, flagg, arg, foreldreTid, tls, barnTid);
}
