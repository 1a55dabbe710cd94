// Journals kept in memory, for the tests of the window's core: runs write
// here instead of the user's state folder, and a test can make the next
// journal fail to be created.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "journal.h"

namespace qarn::window::testing {

class MemoryJournalStore final : public JournalStore {
 public:
  /// The journals by name, with what was written to each.
  std::map<std::string, std::string> files;
  /// When set, creating a journal fails with this result.
  OpResult createFails;
  std::uint64_t now = 1718452800000000;  // 2024-06-15 12:00:00 UTC

  Text Location() override { return QARN_T("memory"); }

  std::unique_ptr<JournalFile> Create(const std::string& name, OpResult& error) override {
    if (!createFails.ok()) {
      error = createFails;
      return nullptr;
    }
    if (files.count(name) != 0) {
      error = {Status::AlreadyExists, QARN_T("exists")};
      return nullptr;
    }
    files[name];
    return std::make_unique<File>(*this, name);
  }

  std::vector<std::string> Names() override {
    std::vector<std::string> names;
    for (const auto& [name, bytes] : files) names.push_back(name);
    return names;
  }

  OpResult Read(const std::string& name, std::size_t limit, std::string& bytes) override {
    const auto file = files.find(name);
    if (file == files.end()) return {Status::NotFound, QARN_T("no such journal")};
    bytes = file->second.substr(0, limit);
    return {};
  }

  OpResult Rename(const std::string& from, const std::string& to) override {
    if (files.count(from) == 0) return {Status::NotFound, QARN_T("no such journal")};
    if (files.count(to) != 0) return {Status::AlreadyExists, QARN_T("exists")};
    files[to] = files[from];
    files.erase(from);
    return {};
  }

  OpResult Remove(const std::string& name) override {
    files.erase(name);
    return {};
  }

  // Each run a microsecond after the one before, so that names never clash.
  std::uint64_t NowMicroseconds() override { return now++; }
  std::uint64_t ProcessId() override { return 42; }

 private:
  class File final : public JournalFile {
   public:
    File(MemoryJournalStore& store, std::string name) : store_(store), name_(std::move(name)) {}
    OpResult Write(std::string_view bytes) override {
      store_.files[name_].append(bytes);
      return {};
    }
    OpResult Sync() override { return {}; }

   private:
    MemoryJournalStore& store_;
    std::string name_;
  };
};

}  // namespace qarn::window::testing
