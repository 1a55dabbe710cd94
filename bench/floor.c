/* floor.c - the physical floor of the folder-tidying job, for benchmarks.
 *
 *   cc -O2 -o floor floor.c     (a release build makes build/release/tools/floor)
 *   floor FOLDER MODE              MODE: -t | -my | -mm | -a
 *   floor FOLDER MASK MODE DAYS    same, qarn's argument order (MASK, DAYS ignored)
 *   floor --renames-only FOLDER ...  -t and -a: what is left of the job when
 *                                  the listing's entry type stands in for the
 *                                  statx, a key's folder is made only when the
 *                                  rename finds it missing (ENOENT), and so
 *                                  each file costs one renameat2
 *
 * Lists FOLDER once into memory, then for each entry: one statx (type, and
 * mtime in the date modes); regular files only; key = text after the last dot
 * or "noExt" (-t), local year (-my), year-month without zero pad (-mm), first
 * UTF-8 character (-a); mkdirat(key) with its error ignored; renameat2 with
 * RENAME_NOREPLACE to key/name; one line to buffered stdout.  A key of "" or
 * "." names FOLDER itself: line printed, no syscalls (the file stays).
 * Nothing else: no mask, no age test, no error reporting.
 */
#define _GNU_SOURCE
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>

enum { M_T, M_MY, M_MM, M_A };

static void die(const char *what) { perror(what); exit(1); }

int main(int argc, char **argv)
{
    int renamesOnly = argc > 1 && !strcmp(argv[1], "--renames-only");
    if (renamesOnly) {
        argv++;
        argc--;
    }
    if (argc != 3 && argc != 5) {
        fputs("usage: floor [--renames-only] FOLDER -t|-my|-mm|-a   or"
              "   floor [--renames-only] FOLDER MASK SWITCH DAYS\n", stderr);
        return 2;
    }
    const char *folder = argv[1], *sw = argv[argc == 3 ? 2 : 3];
    int mode = !strcmp(sw, "-t") ? M_T : !strcmp(sw, "-my") ? M_MY
             : !strcmp(sw, "-mm") ? M_MM : !strcmp(sw, "-a") ? M_A : -1;
    if (mode < 0) { fprintf(stderr, "floor: unknown mode %s\n", sw); return 2; }
    if (renamesOnly && mode != M_T && mode != M_A) {
        fputs("floor: --renames-only is for -t and -a\n", stderr);
        return 2;
    }

    /* 1. list once: names packed into one buffer, NUL-separated, each after
     *    its entry type */
    DIR *d = opendir(folder);
    if (!d) die(folder);
    int dfd = dirfd(d);
    size_t cap = 1 << 20, len = 0, count = 0;
    char *names = malloc(cap);
    if (!names) die("malloc");
    struct dirent *de;
    while ((de = readdir(d))) {
        const char *n = de->d_name;
        if (n[0] == '.' && (!n[1] || (n[1] == '.' && !n[2]))) continue;
        size_t l = strlen(n) + 1;
        while (len + 1 + l > cap) {
            cap *= 2;
            if (!(names = realloc(names, cap))) die("realloc");
        }
        names[len++] = (char)de->d_type;
        memcpy(names + len, n, l);
        len += l;
        count++;
    }

    /* 2. one pass over the listing */
    static char obuf[1 << 16];
    setvbuf(stdout, obuf, _IOFBF, sizeof obuf);
    unsigned mask = (mode == M_MY || mode == M_MM) ? STATX_TYPE | STATX_MTIME : STATX_TYPE;
    char key[32], target[512];
    for (char *name = names + 1; count--; name += strlen(name) + 2) {
        struct statx sx;
        const int listedFile = renamesOnly && name[-1] == DT_REG;
        if (!listedFile &&
            (statx(dfd, name, AT_SYMLINK_NOFOLLOW, mask, &sx) || !S_ISREG(sx.stx_mode)))
            continue;
        const char *k = key;
        if (mode == M_T) {
            const char *dot = strrchr(name, '.');
            k = dot ? dot + 1 : "noExt";
        } else if (mode == M_A) {
            unsigned char c = (unsigned char)name[0];
            size_t l = strnlen(name, c < 0xC0 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4);
            memcpy(key, name, l);
            key[l] = 0;
        } else {
            time_t t = sx.stx_mtime.tv_sec;
            struct tm tm;
            localtime_r(&t, &tm);
            if (mode == M_MY) snprintf(key, sizeof key, "%d", tm.tm_year + 1900);
            else snprintf(key, sizeof key, "%d-%d", tm.tm_year + 1900, tm.tm_mon + 1);
        }
        if (k[0] && strcmp(k, ".")) {
            if (!renamesOnly) mkdirat(dfd, k, 0777);
            if ((size_t)snprintf(target, sizeof target, "%s/%s", k, name) < sizeof target &&
                renameat2(dfd, name, dfd, target, RENAME_NOREPLACE) && renamesOnly &&
                errno == ENOENT && !mkdirat(dfd, k, 0777))
                renameat2(dfd, name, dfd, target, RENAME_NOREPLACE);
        }
        fputs_unlocked("file: ", stdout);
        fputs_unlocked(name, stdout);
        fputs_unlocked(" moved to: ", stdout);
        fputs_unlocked(folder, stdout);
        putc_unlocked('/', stdout);
        fputs_unlocked(k, stdout);
        fputs_unlocked("/\n", stdout);
    }
    return fflush(stdout) ? 1 : 0;
}
