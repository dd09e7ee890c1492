/* Molvane - multitrack recorder
   SPDX-License-Identifier: GPL-3.0-or-later

   A file system that stops answering, as a network share or a stalled
   external drive does:  molvane_hang_fs BACKING MOUNTPOINT
   Mounts BACKING at MOUNTPOINT (FUSE, in the foreground) and passes every
   call through, until SIGUSR1: from then on every call waits, without an
   answer, until SIGUSR2. Unmount with fusermount3 -u (or SIGTERM).
   With MOLVANE_HANG_FS_NAME_MAX, names are limited to that many bytes, as on
   file systems that hold less than 255 (an encrypted home folder: 143): the
   volume says so, and a longer name is refused ("name too long"). */
#define FUSE_USE_VERSION 31
#define _GNU_SOURCE
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <fuse.h>
#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

/* Absolute path of the backing folder, set once in main; every path that FUSE hands over is
   appended to it. */
static const char* backing;
/* Written by the signal handler and polled by every waiting call, hence volatile sig_atomic_t. */
static volatile sig_atomic_t hung;
/* Stays NAME_MAX unless the environment variable lowers it in main. */
static long nameMax = NAME_MAX;

/* Only the last component is measured: the bytes after the final '/', or the whole string if there
   is none. With nameMax 4, "/take/a.wav" is too long because "a.wav" has 5 bytes. */
static int isTooLong (const char* relative)
{
    const char* name = strrchr (relative, '/');
    return (long) strlen (name != NULL ? name + 1 : relative) > nameMax;
}

/* One handler serves both signals: SIGUSR1 sets hung, and any other signal (SIGUSR2) clears it. */
static void hang (int signal) { hung = signal == SIGUSR1; }

/* Every call first waits while the file system is hung. */
static void answerLater (void)
{
    /* Polls every 10 ms, so a waiting call goes on within about that long after SIGUSR2. */
    while (hung)
        usleep (10000);
}

static void real (char* path, const char* relative)
{
    /* FUSE paths begin with '/', so plain concatenation gives the backing path; snprintf cuts the
       result at PATH_MAX. */
    snprintf (path, PATH_MAX, "%s%s", backing, relative);
}

/* Waits first and then declares `path` in the caller's scope, so it can appear only once per
   function. */
#define PATH_OF(relative) \
    answerLater();        \
    char path[PATH_MAX];  \
    real (path, relative)

/* Turns the libc convention (-1 and errno) into FUSE's negative errno; on success it returns 0,
   not the call's own value. */
#define RESULT(call) return (call) < 0 ? -errno : 0

static void* start (struct fuse_conn_info* connection, struct fuse_config* config)
{
    (void) connection;
    /* With every timeout at zero the kernel caches no attributes, entries or missing names, so
       each lookup reaches this process and waits while it is hung. use_ino passes the backing
       inode numbers through. */
    config->attr_timeout = 0;
    config->entry_timeout = 0;
    config->negative_timeout = 0;
    config->use_ino = 1;
    return NULL;
}

static int getAttributes (const char* relative, struct stat* info, struct fuse_file_info* file)
{
    /* The length check comes before the wait, so an overlong name is refused with ENAMETOOLONG
       even while hung. */
    if (isTooLong (relative))
        return -ENAMETOOLONG;

    answerLater();

    /* With an open handle, the descriptor is examined instead of the path. */
    if (file != NULL)
        RESULT (fstat ((int) file->fh, info));

    char path[PATH_MAX];
    real (path, relative);
    RESULT (lstat (path, info));
}

static int readFolder (const char* relative, void* buffer, fuse_fill_dir_t fill, off_t offset, struct fuse_file_info* file, enum fuse_readdir_flags flags)
{
    (void) offset, (void) file, (void) flags;
    PATH_OF (relative);
    DIR* dir = opendir (path);

    if (dir == NULL)
        return -errno;

    /* Entries go out without attributes and with offset 0, so the whole listing is returned in one
       call. */
    for (struct dirent* entry; (entry = readdir (dir)) != NULL;)
        fill (buffer, entry->d_name, NULL, 0, 0);

    closedir (dir);
    return 0;
}

static int makeFolder (const char* relative, mode_t mode)
{
    PATH_OF (relative);

    /* Unlike getAttributes, this check comes after the wait. */
    if (isTooLong (relative))
        return -ENAMETOOLONG;

    RESULT (mkdir (path, mode));
}

static int removeFile (const char* relative)
{
    PATH_OF (relative);
    RESULT (unlink (path));
}
static int removeFolder (const char* relative)
{
    PATH_OF (relative);
    RESULT (rmdir (path));
}
static int changeMode (const char* relative, mode_t mode, struct fuse_file_info* file)
{
    (void) file;
    PATH_OF (relative);
    RESULT (chmod (path, mode));
}
static int access_ (const char* relative, int mask)
{
    PATH_OF (relative);
    RESULT (access (path, mask));
}

static int rename_ (const char* from, const char* to, unsigned int flags)
{
    /* Only a plain rename is done; any flag is refused with EINVAL. */
    if (flags != 0)
        return -EINVAL;

    PATH_OF (from);
    char target[PATH_MAX];
    real (target, to);
    RESULT (rename (path, target));
}

static int truncate_ (const char* relative, off_t size, struct fuse_file_info* file)
{
    answerLater();

    if (file != NULL)
        RESULT (ftruncate ((int) file->fh, size));

    char path[PATH_MAX];
    real (path, relative);
    RESULT (truncate (path, size));
}

static int setTimes (const char* relative, const struct timespec times[2], struct fuse_file_info* file)
{
    (void) file;
    PATH_OF (relative);
    /* AT_SYMLINK_NOFOLLOW sets the times of a link itself, matching lstat in getAttributes. */
    RESULT (utimensat (AT_FDCWD, path, times, AT_SYMLINK_NOFOLLOW));
}

static int open_ (const char* relative, struct fuse_file_info* file)
{
    PATH_OF (relative);
    /* The descriptor kept in fh is what read_, write_, sync_, truncate_ and release use
       afterwards. */
    const int fd = open (path, file->flags);

    if (fd < 0)
        return -errno;

    file->fh = (uint64_t) fd;
    return 0;
}

static int create (const char* relative, mode_t mode, struct fuse_file_info* file)
{
    PATH_OF (relative);

    if (isTooLong (relative))
        return -ENAMETOOLONG;

    /* Same as open_, but with the mode for the new file. */
    const int fd = open (path, file->flags, mode);

    if (fd < 0)
        return -errno;

    file->fh = (uint64_t) fd;
    return 0;
}

static int read_ (const char* relative, char* buffer, size_t size, off_t offset, struct fuse_file_info* file)
{
    (void) relative;
    answerLater();
    const ssize_t n = pread ((int) file->fh, buffer, size, offset);
    /* The byte count goes back as is, so a short read stays short. */
    return n < 0 ? -errno : (int) n;
}

static int write_ (const char* relative, const char* buffer, size_t size, off_t offset, struct fuse_file_info* file)
{
    (void) relative;
    answerLater();
    const ssize_t n = pwrite ((int) file->fh, buffer, size, offset);
    return n < 0 ? -errno : (int) n;
}

static int volume (const char* relative, struct statvfs* info)
{
    PATH_OF (relative);

    if (statvfs (path, info) < 0)
        return -errno;

    /* The volume reports the lower of the real limit and nameMax, so a program that asks sees the
       same limit that isTooLong enforces. */
    if ((long) info->f_namemax > nameMax)
        info->f_namemax = (unsigned long) nameMax;

    return 0;
}

static int release (const char* relative, struct fuse_file_info* file)
{
    (void) relative;
    /* Release does not wait, so handles are closed even while hung. */
    close ((int) file->fh);
    return 0;
}

static int sync_ (const char* relative, int dataOnly, struct fuse_file_info* file)
{
    (void) relative;
    answerLater();
    RESULT (dataOnly ? fdatasync ((int) file->fh) : fsync ((int) file->fh));
}

static int syncFolder (const char* relative, int dataOnly, struct fuse_file_info* file)
{
    (void) relative, (void) dataOnly, (void) file;
    /* Nothing is synced; the call only waits while hung. */
    answerLater();
    return 0;
}

static const struct fuse_operations operations = {
    .init = start,
    .getattr = getAttributes,
    .readdir = readFolder,
    .mkdir = makeFolder,
    .unlink = removeFile,
    .rmdir = removeFolder,
    .rename = rename_,
    .chmod = changeMode,
    .truncate = truncate_,
    .utimens = setTimes,
    .open = open_,
    .create = create,
    .read = read_,
    .write = write_,
    .statfs = volume,
    .release = release,
    .fsync = sync_,
    .fsyncdir = syncFolder,
    .access = access_,
};

int main (int argc, char** argv)
{
    if (argc != 3)
        return 2;

    /* Static, so the string that backing points to outlives main's setup and stays valid
       throughout fuse_main. */
    static char resolved[PATH_MAX];

    /* An absolute path keeps the backing folder independent of the working directory. */
    if (realpath (argv[1], resolved) == NULL)
        return 2;

    backing = resolved;

    /* atol gives 0 for text that is not a number, and then every non-empty name counts as too
       long. */
    if (getenv ("MOLVANE_HANG_FS_NAME_MAX") != NULL)
        nameMax = atol (getenv ("MOLVANE_HANG_FS_NAME_MAX"));

    struct sigaction action;
    memset (&action, 0, sizeof action);
    action.sa_handler = hang;
    sigaction (SIGUSR1, &action, NULL);
    sigaction (SIGUSR2, &action, NULL);

    /* "-f" keeps FUSE in the foreground in this process, where the signal handlers are installed. */
    char* fuseArguments[] = { argv[0], "-f", argv[2], NULL };
    return fuse_main (3, fuseArguments, &operations, NULL);
}
