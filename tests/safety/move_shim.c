// Preloaded into qarn by the tests (LD_PRELOAD) to stand in for file systems
// that refuse parts of the move, and to widen the moments in which other
// processes can race a move. Controlled by the environment:
//   QARN_SHIM_REFUSE=renameat2[,linkat]  these calls fail as they do on a file
//                                        system without them (EINVAL for the
//                                        no-replace flag, EPERM for hard links)
//   QARN_SHIM_DELAY_US=N                 every move waits N microseconds first
//   QARN_SHIM_LOG=FILE                   each call's name is appended to FILE
//   QARN_SHIM_SWAP_AFTER_LINK=FILE       right after the first linkat that
//                                        succeeds, FILE is renamed onto the
//                                        name just linked from, as a browser
//                                        finishing "x.part" -> "x" would
//   QARN_SHIM_TAKE_AFTER_MKDIR=FILE      between the first mkdirat that
//                                        succeeds and the move after it,
//                                        FILE is renamed to FILE.taken, as
//                                        another run taking the file would
//   QARN_SHIM_AFTER_MKDIR=fill|replace   then the folder just made gets a
//                                        file "other" in it, or is removed
//                                        and made again under another
//                                        number, as by another program
// Built with _GNU_SOURCE, for RTLD_NEXT.
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static void AfterMkdir(void);

static int Refused(const char* call) {
  const char* refuse = getenv("QARN_SHIM_REFUSE");
  if (refuse == NULL) return 0;
  const size_t length = strlen(call);
  for (const char* at = strstr(refuse, call); at != NULL; at = strstr(at + 1, call)) {
    const int starts = at == refuse || at[-1] == ',';
    const int ends = at[length] == '\0' || at[length] == ',';
    if (starts && ends) return 1;
  }
  return 0;
}

static void Log(const char* call) {
  const char* file = getenv("QARN_SHIM_LOG");
  if (file == NULL) return;
  const int fd = open(file, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) return;
  char line[64];
  const int length = snprintf(line, sizeof line, "%s\n", call);
  if (write(fd, line, (size_t)length) < 0) {
    // Nothing to do: the log only tells the test which way the move went.
  }
  close(fd);
}

// Defined below; each move call runs it first, whichever way the move goes
// on the file system under the test.
static void AfterMkdir(void);

static void Delay(void) {
  const char* delay = getenv("QARN_SHIM_DELAY_US");
  if (delay != NULL) usleep((useconds_t)strtoul(delay, NULL, 10));
}

int renameat2(int oldFd, const char* oldPath, int newFd, const char* newPath,
              unsigned int flags) {
  AfterMkdir();
  Log("renameat2");
  Delay();
  if (Refused("renameat2")) {
    errno = EINVAL;
    return -1;
  }
  int (*real)(int, const char*, int, const char*, unsigned int) =
      (int (*)(int, const char*, int, const char*, unsigned int))dlsym(RTLD_NEXT, "renameat2");
  return real(oldFd, oldPath, newFd, newPath, flags);
}

// Another program's rename, neither logged nor refused.
static void SwapOnto(int fd, const char* path) {
  static int swapped = 0;
  const char* file = getenv("QARN_SHIM_SWAP_AFTER_LINK");
  if (file == NULL || swapped) return;
  swapped = 1;
  const int error = errno;
  int (*real)(int, const char*, int, const char*) =
      (int (*)(int, const char*, int, const char*))dlsym(RTLD_NEXT, "renameat");
  if (real(AT_FDCWD, file, fd, path) != 0) {
    // The test sees from the files that the swap did not happen.
  }
  errno = error;
}

int linkat(int oldFd, const char* oldPath, int newFd, const char* newPath, int flags) {
  AfterMkdir();
  Log("linkat");
  if (Refused("linkat")) {
    errno = EPERM;
    return -1;
  }
  int (*real)(int, const char*, int, const char*, int) =
      (int (*)(int, const char*, int, const char*, int))dlsym(RTLD_NEXT, "linkat");
  const int result = real(oldFd, oldPath, newFd, newPath, flags);
  if (result == 0) SwapOnto(oldFd, oldPath);
  return result;
}

int unlinkat(int fd, const char* path, int flags) {
  Log("unlinkat");
  int (*real)(int, const char*, int) = (int (*)(int, const char*, int))dlsym(RTLD_NEXT, "unlinkat");
  return real(fd, path, flags);
}

int renameat(int oldFd, const char* oldPath, int newFd, const char* newPath) {
  AfterMkdir();
  Log("renameat");
  int (*real)(int, const char*, int, const char*) =
      (int (*)(int, const char*, int, const char*))dlsym(RTLD_NEXT, "renameat");
  return real(oldFd, oldPath, newFd, newPath);
}

// Another program's doings between a folder made and the move after it,
// neither logged nor refused.
static int madeFd = -1;
static char made[4096];

static void AfterMkdir(void) {
  if (madeFd < 0) return;
  const int fd = madeFd;
  madeFd = -1;
  const char* take = getenv("QARN_SHIM_TAKE_AFTER_MKDIR");
  const char* then = getenv("QARN_SHIM_AFTER_MKDIR");
  const int error = errno;
  if (take != NULL) {
    char taken[4096];
    (void)snprintf(taken, sizeof taken, "%s.taken", take);
    int (*real)(int, const char*, int, const char*) =
        (int (*)(int, const char*, int, const char*))dlsym(RTLD_NEXT, "renameat");
    if (real(AT_FDCWD, take, AT_FDCWD, taken) != 0) {
      // The test sees from the files that nothing was taken.
    }
  }
  if (then != NULL && strcmp(then, "fill") == 0) {
    char other[4096];
    (void)snprintf(other, sizeof other, "%s/other", made);
    const int file = openat(fd, other, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (file >= 0) close(file);
  } else if (then != NULL && strcmp(then, "replace") == 0) {
    int (*unlink)(int, const char*, int) =
        (int (*)(int, const char*, int))dlsym(RTLD_NEXT, "unlinkat");
    int (*make)(int, const char*, mode_t) =
        (int (*)(int, const char*, mode_t))dlsym(RTLD_NEXT, "mkdirat");
    // Under another number, as a folder made later mostly is: a folder made
    // at once takes the number just freed (ext4), with the same times to
    // the clock's tick; that number is held meanwhile.
    char held[4096];
    (void)snprintf(held, sizeof held, "%s.held", made);
    if (unlink(fd, made, AT_REMOVEDIR) != 0 || make(fd, held, 0755) != 0 ||
        make(fd, made, 0755) != 0 || unlink(fd, held, AT_REMOVEDIR) != 0) {
      // The test sees from the folder that it was not replaced.
    }
  }
  errno = error;
}

int mkdirat(int fd, const char* path, mode_t mode) {
  int (*real)(int, const char*, mode_t) =
      (int (*)(int, const char*, mode_t))dlsym(RTLD_NEXT, "mkdirat");
  const int result = real(fd, path, mode);
  static int first = 1;
  if (result == 0 && first) {
    first = 0;
    madeFd = fd;
    (void)snprintf(made, sizeof made, "%s", path);
  }
  return result;
}
