// The stop as a manual-reset event: signalled once set, and never reset.
#include <atomic>

#include "manual_stop.h"
#include "win_message.h"

namespace qarn::gui {
namespace {

// Owns the event handle, so it can't be copied: a second destructor would close the same handle
// again.
class EventStop final : public ManualStop {
 public:
  explicit EventStop(HANDLE event) : event_(event) {}
  ~EventStop() override { CloseHandle(event_); }
  EventStop(const EventStop&) = delete;
  EventStop& operator=(const EventStop&) = delete;

  void RequestStop() override {
    // The flag is set before the event, so a thread woken by the event already finds StopRequested
    // true.
    requested_.store(true);
    SetEvent(event_);
  }
  bool StopRequested() override { return requested_.load(); }
  WaitHandle Handle() override { return event_; }

 private:
  HANDLE event_;
  std::atomic<bool> requested_{false};
};

}  // namespace

// On failure fills `error` and returns null; on success `error` stays untouched.
std::unique_ptr<ManualStop> MakeManualStop(OpResult& error) {
  const HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (event == nullptr) {
    error = {Status::Other, L"CreateEventW: " + SystemMessage(GetLastError())};
    return nullptr;
  }
  return std::make_unique<EventStop>(event);
}

}  // namespace qarn::gui
