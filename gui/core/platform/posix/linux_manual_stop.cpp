// The stop as an eventfd: readable once written, and never read, so that it
// stays readable.
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "manual_stop.h"

namespace qarn::gui {
namespace {

class EventStop final : public ManualStop {
 public:
  explicit EventStop(int event) : event_(event) {}
  // The object owns the descriptor, so a handle obtained from Handle() must not be used after
  // destruction.
  ~EventStop() override { close(event_); }
  EventStop(const EventStop&) = delete;
  EventStop& operator=(const EventStop&) = delete;

  void RequestStop() override {
    // Set before the write, so that a thread woken by the descriptor already finds StopRequested()
    // true.
    requested_.store(true);
    // An eventfd takes writes of eight bytes, hence the 64-bit integer.
    const std::uint64_t one = 1;
    (void)!write(event_, &one, sizeof one);
  }
  bool StopRequested() override { return requested_.load(); }
  WaitHandle Handle() override { return event_; }

 private:
  int event_;
  std::atomic<bool> requested_{false};
};

}  // namespace

std::unique_ptr<ManualStop> MakeManualStop(OpResult& error) {
  // EFD_NONBLOCK keeps RequestStop() from blocking should the counter ever be full.
  const int event = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (event < 0) {
    error = {Status::Other, Text("eventfd: ") + std::strerror(errno)};
    return nullptr;
  }
  return std::make_unique<EventStop>(event);
}

}  // namespace qarn::gui
