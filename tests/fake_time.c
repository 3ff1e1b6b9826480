/* Test fixture: a fixed calendar time for the program under test, so that
 * a game started with `new` seeds its generator the same way every run.
 * Loaded with LD_PRELOAD by the transcript runner; the value comes from
 * OSTREL_TEST_TIME (seconds since 1970), 1700000000 when unset.
 *
 * With OSTREL_TEST_CLOCK set, the clock the search measures its limits on
 * (the monotonic one, CLOCK_MONOTONIC) is a fake one as well: "MS" is a
 * clock frozen at MS milliseconds, "MS+STEP" one that starts at MS and
 * moves on by STEP milliseconds at every reading, so that a search's time
 * depends on its node count alone. Without it, and for every other clock,
 * the real clock runs.
 *
 * The machine's physical memory, which bounds the largest table, is
 * OSTREL_TEST_MEMORY_MB megabytes, 24576 (a machine of 24 GB) when unset. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

/* glibc's own sysconf, under the name it also exports. */
extern long __sysconf(int name);

long sysconf(int name) {
    if (name != _SC_PHYS_PAGES) return __sysconf(name);
    const char* text = getenv("OSTREL_TEST_MEMORY_MB");
    const long long megabytes = text ? strtoll(text, NULL, 10) : 24576;
    return (long)(megabytes * 1024 * 1024 / __sysconf(_SC_PAGESIZE));
}

time_t time(time_t* result) {
    const char* text = getenv("OSTREL_TEST_TIME");
    time_t now = text ? (time_t)strtoll(text, NULL, 10) : (time_t)1700000000;
    if (result) *result = now;
    return now;
}

int clock_gettime(clockid_t id, struct timespec* result) {
    static long long now_ms = -1, step_ms;
    const char* text = getenv("OSTREL_TEST_CLOCK");
    if (!text || id != CLOCK_MONOTONIC) {
        int (*real)(clockid_t, struct timespec*) = (int (*)(clockid_t, struct timespec*))dlsym(RTLD_NEXT, "clock_gettime");
        return real ? real(id, result) : -1;
    }
    if (now_ms < 0) {
        char* rest;
        now_ms = strtoll(text, &rest, 10);
        step_ms = *rest == '+' ? strtoll(rest + 1, NULL, 10) : 0;
    }
    result->tv_sec = (time_t)(now_ms / 1000);
    result->tv_nsec = (long)(now_ms % 1000) * 1000000L;
    now_ms += step_ms;
    return 0;
}
