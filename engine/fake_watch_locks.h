// Watch locks in memory, shared by watches and taken alone by an undo as the
// system's are: who holds them, and a failure to hand out.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "watch_lock.h"

namespace qarn {

class FakeWatchLocks final : public WatchLocks {
 public:
  int watches = 0;  // watches holding a folder's lock now
  bool undoing = false;
  std::optional<OpResult> failure;
  std::vector<FileIdentity> asked;

  class Held final : public FolderLock {
   public:
    explicit Held(int& count) : count_(count) { ++count_; }
    ~Held() override { --count_; }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;

   private:
    int& count_;
  };
  class HeldAlone final : public FolderLock {
   public:
    explicit HeldAlone(bool& flag) : flag_(flag) { flag_ = true; }
    ~HeldAlone() override { flag_ = false; }
    HeldAlone(const HeldAlone&) = delete;
    HeldAlone& operator=(const HeldAlone&) = delete;

   private:
    bool& flag_;
  };

  std::unique_ptr<FolderLock> ForWatch(const FileIdentity& folder, OpResult& error) override {
    asked.push_back(folder);
    if (failure) {
      error = *failure;
      return nullptr;
    }
    return std::make_unique<Held>(watches);
  }
  std::unique_ptr<FolderLock> ForUndo(const FileIdentity& folder, bool& watched,
                                      OpResult& error) override {
    asked.push_back(folder);
    watched = watches > 0;
    if (watched) return nullptr;
    if (failure) {
      error = *failure;
      return nullptr;
    }
    return std::make_unique<HeldAlone>(undoing);
  }
};

}  // namespace qarn
