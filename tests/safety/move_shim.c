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
// Built with _GNU_SOURCE, for RTLD_NEXT.
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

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

static void Delay(void) {
  const char* delay = getenv("QARN_SHIM_DELAY_US");
  if (delay != NULL) usleep((useconds_t)strtoul(delay, NULL, 10));
}

int renameat2(int oldFd, const char* oldPath, int newFd, const char* newPath,
              unsigned int flags) {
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
  Log("renameat");
  int (*real)(int, const char*, int, const char*) =
      (int (*)(int, const char*, int, const char*))dlsym(RTLD_NEXT, "renameat");
  return real(oldFd, oldPath, newFd, newPath);
}
