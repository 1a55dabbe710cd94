/*
 * Keeps each journal as a string in a map under its name and answers the store's calls from that
 * map, or with a failure the test has set. Create hands out a file object that holds only a
 * reference to the store and a name, so each Write and Sync looks the journal up anew and reports
 * NotFound once it was renamed or removed. The store must therefore outlive the files it created.
 */
#include "fake_journal_store.h"

namespace qarn {

namespace {

const OpResult& Missing() {
  static const OpResult missing{Status::NotFound, QARN_T("No such file or directory")};
  return missing;
}

class FakeJournalFile final : public JournalFile {
 public:
  FakeJournalFile(FakeJournalStore& store, std::string name)
      : store_(store), name_(std::move(name)) {}

  OpResult Write(std::string_view bytes) override {
    auto it = store_.files.find(name_);
    if (it == store_.files.end()) return Missing();
    // The limit is on the whole journal: with a limit of 10 and 8 bytes held, a write of 2 fits,
    // while one of 3 fails and leaves the 8.
    if (store_.writeLimit && it->second.size() + bytes.size() > *store_.writeLimit) {
      return store_.failWrite;
    }
    it->second.append(bytes);
    return {};
  }

  OpResult Sync() override {
    if (store_.failSync) return *store_.failSync;
    auto it = store_.files.find(name_);
    if (it == store_.files.end()) return Missing();
    // Lengths stay under the name the file was created with; Rename and Remove do not touch them.
    store_.syncedLengths[name_].push_back(it->second.size());
    return {};
  }

  OpResult Settle() override { return store_.failSettle ? *store_.failSettle : OpResult{}; }

 private:
  FakeJournalStore& store_;
  std::string name_;
};

}  // namespace

std::vector<std::string> FakeJournalStore::Journals() const {
  std::vector<std::string> names;
  for (const auto& [name, bytes] : files) names.push_back(name);
  return names;
}

std::unique_ptr<JournalFile> FakeJournalStore::Create(const std::string& name, OpResult& error) {
  if (failCreate) {
    error = *failCreate;
    return nullptr;
  }
  if (!files.emplace(name, std::string()).second) {
    error = {Status::AlreadyExists, QARN_T("File exists")};
    return nullptr;
  }
  return std::make_unique<FakeJournalFile>(*this, name);
}

std::vector<std::string> FakeJournalStore::Names() { return Journals(); }

OpResult FakeJournalStore::Read(const std::string& name, std::size_t limit, std::string& bytes) {
  // Cleared first, so that a failed read leaves no earlier bytes with the caller.
  bytes.clear();
  if (auto failing = failRead.find(name); failing != failRead.end()) return failing->second;
  auto it = files.find(name);
  if (it == files.end()) return Missing();
  bytes = it->second.substr(0, limit);
  return {};
}

OpResult FakeJournalStore::Rename(const std::string& from, const std::string& to) {
  if (failRename) return *failRename;
  auto it = files.find(from);
  if (it == files.end()) return Missing();
  // Tested after the source, so a missing source is NotFound even when `to` exists. Renaming a
  // journal to its own name counts as taken.
  if (files.count(to) != 0) return {Status::AlreadyExists, QARN_T("File exists")};
  files[to] = std::move(it->second);
  files.erase(from);
  return {};
}

OpResult FakeJournalStore::Remove(const std::string& name) {
  return files.erase(name) != 0 ? OpResult{} : Missing();
}

}  // namespace qarn
