// SIGINT and SIGTERM through a self-pipe: the handler sets a flag and writes
// a byte, which wakes the watch's poll.
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "stop_signals.h"

namespace qarn {

namespace {

std::atomic<bool> stopRequested{false};
int stopPipe[2] = {-1, -1};

// Only what is safe in a handler: a flag and a byte into the pipe.
void OnStopSignal(int /*signal*/) {
  const int saved = errno;
  stopRequested.store(true);
  const char byte = 1;
  (void)!write(stopPipe[1], &byte, 1);
  errno = saved;
}

// The byte stays unread, so the pipe stays readable once a stop came.
class SignalStop final : public StopSource {
 public:
  bool StopRequested() override { return stopRequested.load(std::memory_order_relaxed); }
  WaitHandle Handle() override { return stopPipe[0]; }
};

}  // namespace

StopSource* CatchStopSignals(OpResult& error) {
  static SignalStop stop;
  if (stopPipe[0] >= 0) return &stop;
  auto fail = [&error](const char* what) {
    error = {Status::Other, Text(what) + ": " + std::strerror(errno)};
    return nullptr;
  };
  if (pipe2(stopPipe, O_CLOEXEC | O_NONBLOCK) != 0) return fail("pipe2");
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  if (sigaction(SIGINT, &action, nullptr) != 0 || sigaction(SIGTERM, &action, nullptr) != 0) {
    return fail("sigaction");
  }
  return &stop;
}

}  // namespace qarn
