/* Molvane - multitrack recorder
   SPDX-License-Identifier: GPL-3.0-or-later

   A slow or failing disk for the tests, loaded with LD_PRELOAD. It acts on the
   calls that put a take's bytes on the disk (write, pwrite, pwrite64, writev,
   pwritev) and the calls that force them there (fdatasync, fsync), for files
   whose name ends in ".wav" and, with MOLVANE_SLOW_WRITE_DIR, whose path
   begins with it. Other files, pipes and sockets are untouched.
   - MOLVANE_SLOW_WRITE_MS: every such write first sleeps this long.
   - MOLVANE_WRITE_BYTES_PER_SECOND: a disk that takes no more than this:
     such writes, from every thread, queue behind each other and each ends
     when its bytes would have been transferred at that rate (with a cache
     of 50 ms of them).
   - MOLVANE_SLOW_SYNC_MS: every such sync first sleeps this long.
   - MOLVANE_SYNC_LOG: every such sync adds "<milliseconds> <path>" to this log.
   - MOLVANE_DURABLE_DIR: what a power cut would leave. Every such sync copies
     the file as it is into this folder (the bytes that would survive), and
     every fsync of a folder leaves "<name>.entry" there for each file the
     folder then holds (the entries that would survive). After the process is
     killed, a file survives the cut only with its entry, holding its last
     copy, or nothing when it was never synced. */
#define _GNU_SOURCE
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <time.h>
#include <unistd.h>

#define REAL(name, type)     \
    static type real_##name; \
    if (real_##name == NULL) \
        real_##name = (type) dlsym (RTLD_NEXT, #name);

typedef ssize_t (*WriteCall) (int, const void*, size_t);
typedef ssize_t (*PositionedWriteCall) (int, const void*, size_t, off_t);
typedef ssize_t (*PositionedWrite64Call) (int, const void*, size_t, off64_t);
typedef ssize_t (*VectorWriteCall) (int, const struct iovec*, int);
typedef ssize_t (*PositionedVectorWriteCall) (int, const struct iovec*, int, off_t);
typedef int (*SyncCall) (int);

static ssize_t realWrite (int fd, const void* data, size_t size)
{
    REAL (write, WriteCall)
    return real_write (fd, data, size);
}

static long number (const char* variable)
{
    const char* value = getenv (variable);
    return value != NULL ? atol (value) : 0;
}

static void sleepFor (long ms)
{
    const struct timespec length = { ms / 1000, (ms % 1000) * 1000000L };
    nanosleep (&length, NULL);
}

/* The path of `fd`; empty when it has none. */
static void pathOf (int fd, char* path, size_t size)
{
    char link[64];
    snprintf (link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink (link, path, size - 1);
    path[n > 0 ? n : 0] = 0;
}

static int isChosenPath (const char* path)
{
    const size_t n = strlen (path);
    const char* folder = getenv ("MOLVANE_SLOW_WRITE_DIR");

    if (n < 4 || (folder != NULL && strncmp (path, folder, strlen (folder)) != 0))
        return 0;

    return strcmp (path + n - 4, ".wav") == 0;
}

static int isChosen (int fd)
{
    char path[4096];
    pathOf (fd, path, sizeof path);
    return isChosenPath (path);
}

static long long nanosecondsNow (void)
{
    struct timespec now;
    clock_gettime (CLOCK_MONOTONIC, &now);
    return (long long) now.tv_sec * 1000000000LL + now.tv_nsec;
}

/* The disk's cache takes this much time's worth of bytes ahead, as a real
   disk's does: the moments between one write's end and the next call (a
   thread's wake-up) are not lost to the rate. */
static const long long cacheNanoseconds = 50000000LL;

static void transferAt (long bytesPerSecond, size_t size)
{
    static pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
    static long long freeAt = 0; /* when the disk has transferred what it was given */

    pthread_mutex_lock (&lock);
    const long long earliest = nanosecondsNow() - cacheNanoseconds;
    freeAt = (freeAt > earliest ? freeAt : earliest) + (long long) size * 1000000000LL / bytesPerSecond;
    const long long done = freeAt;
    pthread_mutex_unlock (&lock);

    const struct timespec until = { done / 1000000000LL, done % 1000000000LL };
    clock_nanosleep (CLOCK_MONOTONIC, TIMER_ABSTIME, &until, NULL);
}

static void slowWrite (int fd, size_t size)
{
    const long ms = number ("MOLVANE_SLOW_WRITE_MS");
    const long rate = number ("MOLVANE_WRITE_BYTES_PER_SECOND");

    if ((ms <= 0 && rate <= 0) || ! isChosen (fd))
        return;

    if (ms > 0)
        sleepFor (ms);

    if (rate > 0)
        transferAt (rate, size);
}

static size_t totalOf (const struct iovec* pieces, int count)
{
    size_t total = 0;

    for (int i = 0; i < count; ++i)
        total += pieces[i].iov_len;

    return total;
}

ssize_t write (int fd, const void* data, size_t size)
{
    slowWrite (fd, size);
    return realWrite (fd, data, size);
}

ssize_t pwrite (int fd, const void* data, size_t size, off_t offset)
{
    REAL (pwrite, PositionedWriteCall)
    slowWrite (fd, size);
    return real_pwrite (fd, data, size, offset);
}

ssize_t pwrite64 (int fd, const void* data, size_t size, off64_t offset)
{
    REAL (pwrite64, PositionedWrite64Call)
    slowWrite (fd, size);
    return real_pwrite64 (fd, data, size, offset);
}

ssize_t writev (int fd, const struct iovec* pieces, int count)
{
    REAL (writev, VectorWriteCall)
    slowWrite (fd, totalOf (pieces, count));
    return real_writev (fd, pieces, count);
}

ssize_t pwritev (int fd, const struct iovec* pieces, int count, off_t offset)
{
    REAL (pwritev, PositionedVectorWriteCall)
    slowWrite (fd, totalOf (pieces, count));
    return real_pwritev (fd, pieces, count, offset);
}

static void appendLine (const char* logPath, const char* path)
{
    struct timespec now;
    clock_gettime (CLOCK_MONOTONIC, &now);
    char line[4200];
    const int n = snprintf (line, sizeof line, "%lld %s\n", (long long) now.tv_sec * 1000 + now.tv_nsec / 1000000, path);
    const int log = open (logPath, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);

    if (log >= 0)
    {
        realWrite (log, line, (size_t) n);
        close (log);
    }
}

static void copyFile (const char* from, const char* toFolder, const char* suffix)
{
    const char* name = strrchr (from, '/');
    char to[4200];
    snprintf (to, sizeof to, "%s%s%s", toFolder, name != NULL ? name : "/", suffix);

    const int in = open (from, O_RDONLY | O_CLOEXEC);
    const int out = open (to, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    char buffer[65536];
    ssize_t n;

    while (in >= 0 && out >= 0 && (n = read (in, buffer, sizeof buffer)) > 0)
        realWrite (out, buffer, (size_t) n);

    if (in >= 0)
        close (in);

    if (out >= 0)
        close (out);
}

/* A folder's fsync: each file in it keeps its entry through a power cut. */
static void keepEntries (const char* folder, const char* durable)
{
    DIR* dir = opendir (folder);
    struct dirent* entry;

    while (dir != NULL && (entry = readdir (dir)) != NULL)
    {
        char path[4200];
        snprintf (path, sizeof path, "%s/%s", durable, entry->d_name);
        strncat (path, ".entry", sizeof path - strlen (path) - 1);

        if (entry->d_type == DT_REG)
            close (open (path, O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
    }

    if (dir != NULL)
        closedir (dir);
}

static void beforeSync (int fd)
{
    char path[4096];
    pathOf (fd, path, sizeof path);
    const char* durable = getenv ("MOLVANE_DURABLE_DIR");
    struct stat info;

    if (durable != NULL && fstat (fd, &info) == 0 && S_ISDIR (info.st_mode))
        keepEntries (path, durable);

    if (! isChosenPath (path))
        return;

    const long ms = number ("MOLVANE_SLOW_SYNC_MS");

    if (ms > 0)
        sleepFor (ms);

    if (getenv ("MOLVANE_SYNC_LOG") != NULL)
        appendLine (getenv ("MOLVANE_SYNC_LOG"), path);

    if (durable != NULL)
        copyFile (path, durable, "");
}

int fdatasync (int fd)
{
    REAL (fdatasync, SyncCall)
    beforeSync (fd);
    return real_fdatasync (fd);
}

int fsync (int fd)
{
    REAL (fsync, SyncCall)
    beforeSync (fd);
    return real_fsync (fd);
}
