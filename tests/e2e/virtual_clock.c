/* A virtual wall clock for the end-to-end tests, preloaded (LD_PRELOAD) into
 * daywell: the program reads and sets it instead of the machine's clock.
 *
 *   DAYWELL_VIRTUAL_CLOCK_OFFSET  seconds from the real time to the true time
 *                                 the test pretends, the same for every process
 *   DAYWELL_VIRTUAL_CLOCK_LOG     a file that gets one line for every write:
 *                                 how far the clock then is from the true time,
 *                                 in nanoseconds
 *
 * The clock starts at the true time. A write moves it away from the true time
 * for the rest of the process, as a write moves a machine's clock; the real
 * clock_settime is never called. (The tests run daywell in a user namespace as
 * well, where a real write would be refused.) */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

static int64_t shift_ns; /* how far this process's clock is from the true time */

static int64_t real_ns(void) {
    struct timespec now;
    syscall(SYS_clock_gettime, CLOCK_REALTIME, &now);
    return (int64_t)now.tv_sec * 1000000000 + now.tv_nsec;
}

static int64_t true_ns(void) {
    const char* offset = getenv("DAYWELL_VIRTUAL_CLOCK_OFFSET");
    return real_ns() + (offset != NULL ? strtoll(offset, NULL, 10) : 0) * 1000000000LL;
}

static void to_timespec(int64_t ns, struct timespec* time) {
    time->tv_sec = (time_t)(ns / 1000000000);
    time->tv_nsec = (long)(ns % 1000000000);
    if (time->tv_nsec < 0) {
        time->tv_sec -= 1;
        time->tv_nsec += 1000000000;
    }
}

static int is_wall_clock(clockid_t clock) {
    return clock == CLOCK_REALTIME || clock == CLOCK_REALTIME_COARSE;
}

int clock_gettime(clockid_t clock, struct timespec* time) {
    if (!is_wall_clock(clock)) {
        return (int)syscall(SYS_clock_gettime, clock, time);
    }
    to_timespec(true_ns() + shift_ns, time);
    return 0;
}

int gettimeofday(struct timeval* restrict time, void* restrict zone) {
    (void)zone;
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    time->tv_sec = now.tv_sec;
    time->tv_usec = now.tv_nsec / 1000;
    return 0;
}

time_t time(time_t* result) {
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    if (result != NULL) {
        *result = now.tv_sec;
    }
    return now.tv_sec;
}

int clock_settime(clockid_t clock, const struct timespec* time) {
    if (clock != CLOCK_REALTIME) {
        errno = EINVAL;
        return -1;
    }
    shift_ns = (int64_t)time->tv_sec * 1000000000 + time->tv_nsec - true_ns();
    const char* log = getenv("DAYWELL_VIRTUAL_CLOCK_LOG");
    if (log != NULL) {
        const int fd = open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
        if (fd >= 0) {
            char line[32];
            const int length = snprintf(line, sizeof line, "%lld\n", (long long)shift_ns);
            if (write(fd, line, (size_t)length) != length) {
                /* the test then finds a write missing */
            }
            close(fd);
        }
    }
    return 0;
}

int settimeofday(const struct timeval* time, const struct timezone* zone) {
    (void)zone;
    if (time == NULL) {
        errno = EINVAL;
        return -1;
    }
    const struct timespec moment = {time->tv_sec, time->tv_usec * 1000};
    return clock_settime(CLOCK_REALTIME, &moment);
}
