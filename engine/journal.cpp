#include "journal.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "run_error.h"

namespace qarn {

namespace {

constexpr std::string_view kMagic = "quarrin-journal 1\n";
constexpr std::string_view kOpenSuffix = ".journal";
constexpr std::string_view kUndoneSuffix = ".undone";
// The header of a journal is read by itself when runs are looked for (the
// window does so for each folder selected); a folder path of the longest
// kind, fully escaped, fits.
constexpr std::size_t kHeaderLimit = std::size_t{64} * 1024;

constexpr char kHex[] = "0123456789ABCDEF";

bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// "run-<microseconds, 20 digits>-<process id>-<sequence>.journal". The
// sequence orders the runs: one more than the highest in the store, so it
// only grows, whatever the clock does. Journals of earlier versions have
// none and sort by their start time.
std::string JournalName(std::uint64_t micros, std::uint64_t pid, std::uint64_t sequence) {
  char name[96];
  (void)std::snprintf(name, sizeof name, "run-%020llu-%llu-%llu",
                      static_cast<unsigned long long>(micros), static_cast<unsigned long long>(pid),
                      static_cast<unsigned long long>(sequence));
  return std::string(name) + std::string(kOpenSuffix);
}

std::optional<std::uint64_t> StartOf(std::string_view name) {
  if (name.substr(0, 4) != "run-" || name.size() < 24) return std::nullopt;
  std::uint64_t micros = 0;
  const auto [end, error] = std::from_chars(name.data() + 4, name.data() + 24, micros);
  if (error != std::errc() || end != name.data() + 24) return std::nullopt;
  return micros;
}

bool IsJournal(std::string_view name) {
  return StartOf(name) && (EndsWith(name, kOpenSuffix) || EndsWith(name, kUndoneSuffix));
}

// The sequence of a journal's name; 0 for one of an earlier version.
std::uint64_t SequenceOf(std::string_view name) {
  const std::size_t end = name.rfind('.');
  if (name.size() < 25 || end == std::string_view::npos || end < 25) return 0;
  const std::string_view rest = name.substr(25, end - 25);  // "<pid>" or "<pid>-<sequence>"
  const std::size_t dash = rest.find('-');
  std::uint64_t sequence = 0;
  if (dash == std::string_view::npos) return 0;
  const std::string_view digits = rest.substr(dash + 1);
  const auto [last, error] =
      std::from_chars(digits.data(), digits.data() + digits.size(), sequence);
  return error == std::errc() && last == digits.data() + digits.size() ? sequence : 0;
}

// The journals in `names`, oldest run first: by sequence, those without one
// by their start time before all others.
std::vector<std::string> OldestFirst(std::vector<std::string> names) {
  names.erase(std::remove_if(names.begin(), names.end(),
                             [](const std::string& name) { return !IsJournal(name); }),
              names.end());
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    const std::uint64_t sa = SequenceOf(a), sb = SequenceOf(b);
    return sa != sb ? sa < sb : a < b;
  });
  return names;
}

std::string Number(std::uint64_t value) { return std::to_string(value); }

template <typename T>
bool ParseNumber(std::string_view text, T& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  while (start <= line.size()) {
    const std::size_t blank = line.find(' ', start);
    const std::size_t end = blank == std::string_view::npos ? line.size() : blank;
    fields.push_back(line.substr(start, end - start));
    start = end + 1;
  }
  return fields;
}

// Removes journals older than the days they are kept, and the oldest beyond
// the number kept. Failures are no reason to stop a run: the next one tries
// again.
void Prune(JournalStore& store) {
  const std::vector<std::string> names = OldestFirst(store.Names());
  const std::uint64_t now = store.NowMicroseconds();
  const std::uint64_t keep = kJournalDays * 86400ULL * 1000000ULL;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::uint64_t started = *StartOf(names[i]);
    const bool tooOld = now > started && now - started > keep;
    // The run about to start makes one more.
    const bool tooMany = names.size() - i >= kMaxJournals;
    if (tooOld || tooMany) store.Remove(names[i]);
  }
}

}  // namespace

namespace {

// Which units stand for themselves: printable ASCII other than the escape
// itself, and on Linux the bytes of names beyond ASCII.
constexpr bool IsPlain(unsigned code) {
  return (code > 0x20 && code < 0x7F && code != '%') || (sizeof(TChar) == 1 && code >= 0x80);
}

constexpr auto kPlainByte = [] {
  std::array<bool, 256> plain{};
  for (unsigned code = 0; code < 256; ++code) plain[code] = IsPlain(code);
  return plain;
}();

// The most bytes a unit escapes to: "%XX", or "%uXXXX" for a wide one.
constexpr std::size_t kMostPerUnit = sizeof(TChar) == 1 ? 3 : 6;

// Writes `text` escaped at `out`, which has room for kMostPerUnit bytes a
// unit; returns the end. Runs of plain units are copied whole, as names are
// mostly made of them.
char* PutEscaped(char* out, TextView text) {
  const TChar* unit = text.data();
  const TChar* const end = unit + text.size();
  while (unit != end) {
    const TChar* run = unit;
    while (unit != end) {
      const auto code = static_cast<unsigned>(static_cast<std::make_unsigned_t<TChar>>(*unit));
      if (!(code < 256 && kPlainByte[code])) break;
      ++unit;
    }
    if constexpr (sizeof(TChar) == 1) {
      std::memcpy(out, run, static_cast<std::size_t>(unit - run));
      out += unit - run;
    } else {
      for (; run != unit; ++run) *out++ = static_cast<char>(*run);
    }
    if (unit == end) break;
    const auto code = static_cast<unsigned>(static_cast<std::make_unsigned_t<TChar>>(*unit++));
    *out++ = '%';
    if (code <= 0xFF) {
      *out++ = kHex[code >> 4];
      *out++ = kHex[code & 0xF];
    } else {
      *out++ = 'u';
      for (int shift = 12; shift >= 0; shift -= 4) *out++ = kHex[(code >> shift) & 0xF];
    }
  }
  return out;
}

template <typename T>
char* PutNumber(char* out, T value) {
  // Room for the longest number is part of the record's room.
  return std::to_chars(out, out + 24, value).ptr;
}

// "<seconds>.<nanoseconds> b" for a birth time, "... m" for a last-write
// time standing in for it, "- -" when unknown.
char* PutCreation(char* out, const EntryInfo& info) {
  if (!info.creationKnown) {
    *out++ = '-';
    *out++ = ' ';
    *out++ = '-';
    return out;
  }
  out = PutNumber(out, info.creation.seconds);
  *out++ = '.';
  out = PutNumber(out, info.creation.nanoseconds);
  *out++ = ' ';
  *out++ = info.creationIsBirth ? 'b' : 'm';
  return out;
}

}  // namespace

std::string EscapeUnits(TextView text) {
  std::string out(text.size() * kMostPerUnit, '\0');
  out.resize(static_cast<std::size_t>(PutEscaped(out.data(), text) - out.data()));
  return out;
}

std::optional<Text> UnescapeUnits(std::string_view escaped) {
  Text out;
  out.reserve(escaped.size());
  for (std::size_t i = 0; i < escaped.size(); ++i) {
    const char c = escaped[i];
    if (c != '%') {
      out.push_back(static_cast<TChar>(static_cast<unsigned char>(c)));
      continue;
    }
    const bool wide = i + 1 < escaped.size() && escaped[i + 1] == 'u';
    const std::size_t digits = wide ? 4 : 2;
    const std::size_t start = i + 1 + (wide ? 1 : 0);
    if (start + digits > escaped.size()) return std::nullopt;
    unsigned code = 0;
    const auto [end, error] =
        std::from_chars(escaped.data() + start, escaped.data() + start + digits, code, 16);
    if (error != std::errc() || end != escaped.data() + start + digits) return std::nullopt;
    if (sizeof(TChar) == 1 && code > 0xFF) return std::nullopt;
    out.push_back(static_cast<TChar>(code));
    i = start + digits - 1;
  }
  return out;
}

RunFolder RunFolderOf(FileSystem& fileSystem, const Text& path) {
  return {path, LastingIdentityOf(fileSystem, path), fileSystem.AbsolutePathOf(path)};
}

RunJournal::RunJournal(JournalStore& store, const RunFolder& folder, SortType sortType)
    : store_(store) {
  header_.assign(kMagic);
  header_ += "folder " + EscapeUnits(folder.path) + "\n";
  header_ += folder.identity ? "identity " + Number(folder.identity->volume) + " " +
                                   Number(folder.identity->file) + "\n"
                             : std::string("identity -\n");
  // Read by this version only; earlier ones pass over a line they do not know.
  if (folder.absolutePath) header_ += "path " + EscapeUnits(*folder.absolutePath) + "\n";
  header_ += "sort " + Number(static_cast<std::uint64_t>(sortType)) + "\n";
}

RunJournal::~RunJournal() = default;

std::size_t RunJournal::WillMove(TextView name, const Text& key, const EntryInfo& info) {
  if (!file_) Open();
  // Written straight into the batch, with room for the longest record of
  // these names: a record costs no allocation once the batch has grown.
  const std::size_t room = 2 + (key.size() + name.size()) * kMostPerUnit + std::size_t{7} * 24;
  char* const start = Reserve(room);
  char* out = start;
  *out++ = 'M';
  *out++ = ' ';
  out = PutEscaped(out, key);
  *out++ = ' ';
  out = PutEscaped(out, name);
  *out++ = ' ';
  out = PutNumber(out, info.identity.volume);
  *out++ = ' ';
  out = PutNumber(out, info.identity.file);
  *out++ = ' ';
  out = PutNumber(out, info.size);
  *out++ = ' ';
  out = PutCreation(out, info);
  *out++ = '\n';
  waitingSize_ += static_cast<std::size_t>(out - start);
  ++unsynced_;
  return moves_++;
}

void RunJournal::Commit() {
  if (waitingSize_ == 0) return;
  const OpResult written = file_->Write(std::string_view(waiting_.data(), waitingSize_));
  waitingSize_ = 0;
  if (!written.ok()) {
    throw RunError(QARN_T("Can't write the journal in ") + store_.Location(), written.message);
  }
  if (unsynced_ >= kMovesPerSync) {
    unsynced_ = 0;
    const OpResult synced = file_->Sync();
    if (!synced.ok()) {
      throw RunError(QARN_T("Can't write the journal in ") + store_.Location(), synced.message);
    }
  }
}

void RunJournal::MoveFailed() {
  if (file_) Append("XM\n");
}

void RunJournal::MoveFailed(std::size_t move) {
  if (!file_) return;
  if (move + 1 == moves_) {
    Append("XM\n");
    return;
  }
  // By number: "XM" takes back the last move written down, and journals
  // read by earlier versions, which know no "XN", keep the move, whose file
  // the undo then finds at its old name and leaves there.
  Append("XN " + Number(move) + "\n");
}

void RunJournal::Open() {
  Prune(store_);
  const std::uint64_t started = store_.NowMicroseconds();
  std::uint64_t sequence = 0;
  for (const std::string& name : store_.Names()) {
    if (IsJournal(name)) sequence = std::max(sequence, SequenceOf(name));
  }
  name_ = JournalName(started, store_.ProcessId(), sequence + 1);
  OpResult error;
  file_ = store_.Create(name_, error);
  if (!file_) {
    throw RunError(QARN_T("Can't write the journal in ") + store_.Location(), error.message);
  }
  Append(header_ + "started " + Number(started) + "\n");
}

char* RunJournal::Reserve(std::size_t bytes) {
  if (waiting_.size() < waitingSize_ + bytes) {
    waiting_.resize(std::max(waiting_.size() * 2, waitingSize_ + bytes));
  }
  return waiting_.data() + waitingSize_;
}

void RunJournal::Append(std::string_view bytes) {
  std::memcpy(Reserve(bytes.size()), bytes.data(), bytes.size());
  waitingSize_ += bytes.size();
}

void RunJournal::WillCreateFolder(const Text& key) {
  // Only ever after a move was written down, which opened the file.
  if (!file_) return;
  Append("D " + EscapeUnits(key) + "\n");
  Commit();
}

void RunJournal::FolderNotCreated() {
  if (!file_) return;
  Append("XD\n");
  Commit();
}

void RunJournal::FolderCreated(const EntryInfo& info, std::optional<std::uint64_t> generation) {
  if (!file_) return;
  // "DI <volume> <file> <creation> <generation>": the folder of the "D"
  // before it.
  char record[4 + 6 * 24];
  char* out = record;
  *out++ = 'D';
  *out++ = 'I';
  *out++ = ' ';
  out = PutNumber(out, info.identity.volume);
  *out++ = ' ';
  out = PutNumber(out, info.identity.file);
  *out++ = ' ';
  out = PutCreation(out, info);
  *out++ = ' ';
  if (generation) {
    out = PutNumber(out, *generation);
  } else {
    *out++ = '-';
  }
  *out++ = '\n';
  Append(std::string_view(record, static_cast<std::size_t>(out - record)));
  Commit();
}

void RunJournal::Close(int moved) {
  if (!file_) return;
  if (moved == 0) {
    file_.reset();
    store_.Remove(name_);
    return;
  }
  // No sync here: the moves since the sync before the last are what a power
  // cut may take from the journal, as the file system's own journal may take
  // the moves themselves, and a sync at the end would make each run wait for
  // the disk to take all the moves of its folder as well.
  Append("end " + Number(static_cast<std::uint64_t>(moved)) + "\n");
  const OpResult written = file_->Write(std::string_view(waiting_.data(), waitingSize_));
  waitingSize_ = 0;
  // A sync begun during the run and failed since is still a journal that
  // could not be written.
  const OpResult settled = file_->Settle();
  file_.reset();
  const OpResult& failed = !written.ok() ? written : settled;
  if (!failed.ok()) {
    throw RunError(QARN_T("Can't write the journal in ") + store_.Location(), failed.message);
  }
}

namespace {

// Reads "<seconds>.<nanoseconds>" and the kind after it ("b", "m"); false
// when they are not of that form.
bool ParseCreation(std::string_view time, std::string_view kind, UnixTime& creation,
                   CreationKind& creationKind) {
  const std::size_t dot = time.find('.');
  std::int32_t nanoseconds = 0;
  if (dot == std::string_view::npos || !ParseNumber(time.substr(0, dot), creation.seconds) ||
      !ParseNumber(time.substr(dot + 1), nanoseconds)) {
    return false;
  }
  creation.nanoseconds = nanoseconds;
  creationKind = kind == "b"   ? CreationKind::Birth
                 : kind == "m" ? CreationKind::Modified
                               : CreationKind::Unrecorded;
  return true;
}

// Reads a journal; nothing when it is not one this program can read. The
// last line may be cut off by a kill or a power cut: it is left out.
std::optional<JournalRun> Parse(const std::string& name, const std::string& bytes, bool movesToo) {
  if (bytes.compare(0, kMagic.size(), kMagic) != 0) return std::nullopt;
  JournalRun run;
  run.name = name;
  std::size_t start = kMagic.size();
  bool haveFolder = false;
  // The number of each move kept in run.moves, as "XN" names them.
  std::vector<std::size_t> numbers;
  std::size_t written = 0;
  while (start < bytes.size()) {
    const std::size_t end = bytes.find('\n', start);
    if (end == std::string::npos) break;
    const std::string_view line(bytes.data() + start, end - start);
    start = end + 1;
    const std::vector<std::string_view> f = Fields(line);
    if (f[0] == "folder" && f.size() == 2) {
      std::optional<Text> path = UnescapeUnits(f[1]);
      if (!path) return std::nullopt;
      run.folderPath = std::move(*path);
      haveFolder = true;
    } else if (f[0] == "identity") {
      FileIdentity identity;
      if (f.size() == 3 && ParseNumber(f[1], identity.volume) && ParseNumber(f[2], identity.file)) {
        run.folder = identity;
      }
    } else if (f[0] == "path" && f.size() == 2) {
      run.absolutePath = UnescapeUnits(f[1]);
    } else if (f[0] == "sort" && f.size() == 2) {
      int sort = 0;
      if (ParseNumber(f[1], sort)) run.sortType = static_cast<SortType>(sort);
    } else if (f[0] == "started" && f.size() == 2) {
      ParseNumber(f[1], run.startedMicroseconds);
      if (!movesToo) break;
    } else if (f[0] == "M" && (f.size() == 7 || f.size() == 8)) {
      const std::size_t number = written++;
      std::optional<Text> key = UnescapeUnits(f[1]);
      std::optional<Text> file = UnescapeUnits(f[2]);
      JournalRun::Move move;
      if (!key || !file || !ParseNumber(f[3], move.identity.volume) ||
          !ParseNumber(f[4], move.identity.file) || !ParseNumber(f[5], move.size)) {
        continue;
      }
      move.key = std::move(*key);
      move.name = std::move(*file);
      // Journals of earlier versions end at the creation time.
      if (f[6] != "-") {
        move.creationKnown = ParseCreation(f[6], f.size() == 8 ? f[7] : std::string_view(),
                                           move.creation, move.creationKind);
      }
      run.moves.push_back(std::move(move));
      numbers.push_back(number);
    } else if (f[0] == "D" && f.size() == 2) {
      if (std::optional<Text> key = UnescapeUnits(f[1])) {
        run.created.emplace_back().key = std::move(*key);
      }
    } else if (f[0] == "DI" && f.size() == 6 && !run.created.empty()) {
      JournalRun::Created& made = run.created.back();
      std::uint64_t generation = 0;
      made.known = ParseNumber(f[1], made.identity.volume) &&
                   ParseNumber(f[2], made.identity.file) &&
                   (f[3] == "-" || ParseCreation(f[3], f[4], made.creation, made.creationKind)) &&
                   (f[5] == "-" || ParseNumber(f[5], generation));
      if (made.known && f[5] != "-") made.generation = generation;
    } else if (f[0] == "XM" && !run.moves.empty()) {
      run.moves.pop_back();
      numbers.pop_back();
    } else if (f[0] == "XN" && f.size() == 2) {
      std::size_t number = 0;
      if (!ParseNumber(f[1], number)) continue;
      const auto at = std::lower_bound(numbers.begin(), numbers.end(), number);
      if (at == numbers.end() || *at != number) continue;
      run.moves.erase(run.moves.begin() + (at - numbers.begin()));
      numbers.erase(at);
    } else if (f[0] == "XD" && !run.created.empty()) {
      run.created.pop_back();
    }
  }
  if (!haveFolder) return std::nullopt;
  return run;
}

}  // namespace

namespace {

bool IsRunOn(const JournalRun& run, const RunFolder& folder) {
  if (folder.identity && run.folder) return *folder.identity == *run.folder;
  if (folder.absolutePath && run.absolutePath) return *folder.absolutePath == *run.absolutePath;
  return run.folderPath == folder.path;
}

}  // namespace

std::optional<JournalRun> LatestRun(JournalStore& store, const RunFolder& folder, bool movesToo) {
  std::vector<std::string> names = OldestFirst(store.Names());
  std::reverse(names.begin(), names.end());
  std::string bytes;
  for (const std::string& name : names) {
    if (!EndsWith(name, kOpenSuffix)) continue;
    if (!store.Read(name, kHeaderLimit, bytes).ok()) continue;
    std::optional<JournalRun> header = Parse(name, bytes, false);
    if (!header) continue;
    if (!IsRunOn(*header, folder)) continue;
    if (!movesToo) return header;
    if (!store.Read(name, static_cast<std::size_t>(-1), bytes).ok()) return std::nullopt;
    return Parse(name, bytes, true);
  }
  return std::nullopt;
}

OpResult MarkUndone(JournalStore& store, const JournalRun& run) {
  std::string undone = run.name;
  if (EndsWith(undone, kOpenSuffix)) undone.resize(undone.size() - kOpenSuffix.size());
  return store.Rename(run.name, undone + std::string(kUndoneSuffix));
}

}  // namespace qarn
