/* Molvane - multitrack recorder
   SPDX-License-Identifier: GPL-3.0-or-later

   A slow disk for the tests, loaded with LD_PRELOAD: every write() to a file
   whose name ends in ".wav" first sleeps MOLVANE_SLOW_WRITE_MS milliseconds;
   with MOLVANE_SLOW_WRITE_DIR, only those whose path begins with it. With
   MOLVANE_SYNC_LOG, every fdatasync() or fsync() of such a file adds a line
   "<milliseconds> <path>" to that log. Other files, pipes and sockets are
   untouched. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static ssize_t (*realWrite) (int, const void*, size_t);

/* The file's path in `path` when it is one of those the shim is for. */
static int isChosen (int fd, char* path, size_t size)
{
    char link[64];
    snprintf (link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink (link, path, size - 1);

    if (n < 4)
        return 0;

    path[n] = 0;
    const char* folder = getenv ("MOLVANE_SLOW_WRITE_DIR");

    if (folder != NULL && strncmp (path, folder, strlen (folder)) != 0)
        return 0;

    return strcmp (path + n - 4, ".wav") == 0;
}

ssize_t write (int fd, const void* data, size_t size)
{
    if (realWrite == NULL)
        realWrite = (ssize_t (*) (int, const void*, size_t)) dlsym (RTLD_NEXT, "write");

    const char* delay = getenv ("MOLVANE_SLOW_WRITE_MS");
    const long ms = delay != NULL ? atol (delay) : 0;
    char path[4096];

    if (ms > 0 && isChosen (fd, path, sizeof path))
    {
        const struct timespec pause = { ms / 1000, (ms % 1000) * 1000000L };
        nanosleep (&pause, NULL);
    }

    return realWrite (fd, data, size);
}

/* A line in the sync log for a chosen file. */
static void logSync (int fd)
{
    const char* logPath = getenv ("MOLVANE_SYNC_LOG");
    char path[4096];

    if (realWrite == NULL)
        realWrite = (ssize_t (*) (int, const void*, size_t)) dlsym (RTLD_NEXT, "write");

    if (logPath == NULL || ! isChosen (fd, path, sizeof path))
        return;

    struct timespec now;
    clock_gettime (CLOCK_MONOTONIC, &now);
    char line[4200];
    const int n = snprintf (line, sizeof line, "%lld %s\n", (long long) now.tv_sec * 1000 + now.tv_nsec / 1000000, path);
    const int log = open (logPath, O_WRONLY | O_APPEND | O_CREAT, 0644);

    if (log >= 0)
    {
        realWrite (log, line, (size_t) n);
        close (log);
    }
}

int fdatasync (int fd)
{
    static int (*realSync) (int);

    if (realSync == NULL)
        realSync = (int (*) (int)) dlsym (RTLD_NEXT, "fdatasync");

    logSync (fd);
    return realSync (fd);
}

int fsync (int fd)
{
    static int (*realSync) (int);

    if (realSync == NULL)
        realSync = (int (*) (int)) dlsym (RTLD_NEXT, "fsync");

    logSync (fd);
    return realSync (fd);
}
