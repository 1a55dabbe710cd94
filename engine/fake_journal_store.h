// An in-memory journal store for tests: journals are strings, the clock and
// the process id are set by the test, and each step a real store can fail
// at can be made to fail.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "journal.h"

namespace qarn {

class FakeJournalStore final : public JournalStore {
 public:
  /// The journals by name, as written so far.
  std::map<std::string, std::string> files;
  /// Each journal's length at each of its syncs, in order: what a power cut
  /// would have left of it.
  std::map<std::string, std::vector<std::size_t>> syncedLengths;

  std::uint64_t nowMicroseconds = 1718452800ULL * 1000000ULL;
  std::uint64_t processId = 4242;
  Text location = QARN_T("/state/quarrin");

  /// Failures to hand back: Create; a Write that would take a journal past
  /// `writeLimit` bytes (nothing of it is written); Sync; a sync in the
  /// background that failed, told when the run settles; Rename; Read.
  std::optional<OpResult> failCreate;
  std::optional<std::size_t> writeLimit;
  OpResult failWrite{Status::Other, QARN_T("No space left on device")};
  std::optional<OpResult> failSync;
  std::optional<OpResult> failSettle;
  std::optional<OpResult> failRename;
  /// Journals whose Read fails, and how.
  std::map<std::string, OpResult> failRead;

  /// The names of the journals, sorted.
  std::vector<std::string> Journals() const;

  Text Location() override { return location; }
  std::unique_ptr<JournalFile> Create(const std::string& name, OpResult& error) override;
  std::vector<std::string> Names() override;
  OpResult Read(const std::string& name, std::size_t limit, std::string& bytes) override;
  OpResult Rename(const std::string& from, const std::string& to) override;
  OpResult Remove(const std::string& name) override;
  std::uint64_t NowMicroseconds() override { return nowMicroseconds; }
  std::uint64_t ProcessId() override { return processId; }
};

}  // namespace qarn
