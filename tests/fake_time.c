/* Test fixture: a fixed calendar time for the program under test, so that
 * a game started with `new` seeds its generator the same way every run.
 * Loaded with LD_PRELOAD by the transcript runner; the value comes from
 * OSTREL_TEST_TIME (seconds since 1970), 1700000000 when unset. */
#include <stdlib.h>
#include <time.h>

time_t time(time_t* result) {
    const char* text = getenv("OSTREL_TEST_TIME");
    time_t now = text ? (time_t)strtoll(text, NULL, 10) : (time_t)1700000000;
    if (result) *result = now;
    return now;
}
