/* Molvane - multitrack recorder
   SPDX-License-Identifier: GPL-3.0-or-later

   A slow disk for the tests, loaded with LD_PRELOAD: every write() to a file
   whose name ends in ".wav" first sleeps MOLVANE_SLOW_WRITE_MS milliseconds;
   with MOLVANE_SLOW_WRITE_DIR, only those whose path begins with it.
   Other writes (pipes, sockets, other files) are untouched. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static int isSlowed (int fd)
{
    char link[64], path[4096];
    snprintf (link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink (link, path, sizeof path - 1);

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
    static ssize_t (*realWrite) (int, const void*, size_t);

    if (realWrite == NULL)
        realWrite = (ssize_t (*) (int, const void*, size_t)) dlsym (RTLD_NEXT, "write");

    const char* delay = getenv ("MOLVANE_SLOW_WRITE_MS");
    const long ms = delay != NULL ? atol (delay) : 0;

    if (ms > 0 && isSlowed (fd))
    {
        const struct timespec pause = { ms / 1000, (ms % 1000) * 1000000L };
        nanosleep (&pause, NULL);
    }

    return realWrite (fd, data, size);
}
