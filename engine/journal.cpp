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

// Why a line of a journal cannot be read.
constexpr std::string_view kUnknownRecord = "an unknown record";
constexpr std::string_view kWrongFields = "a wrong number of fields";
constexpr std::string_view kMalformedName = "a malformed name";
constexpr std::string_view kNoEntryName = "a name that is no entry of the folder";
constexpr std::string_view kMalformedNumber = "a malformed number";
constexpr std::string_view kNumberOutOfRange = "a number out of range";
constexpr std::string_view kStrikesNothing = "strikes out nothing written down before it";
constexpr std::string_view kNoFolderBefore = "follows no subfolder written down";
constexpr std::string_view kHeaderIncomplete = "a line of the header missing before it";
constexpr std::string_view kCutInHeader = "cut off within its header";
constexpr std::string_view kNotAJournal = "line 1: not a journal this version can read";

// Reads a number; why not, when it cannot be read.
template <typename T>
std::optional<std::string_view> ReadNumber(std::string_view text, T& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error == std::errc::result_out_of_range) return kNumberOutOfRange;
  if (error != std::errc() || end != text.data() + text.size()) return kMalformedNumber;
  return std::nullopt;
}

// Reads "<seconds>.<nanoseconds>" and its kind ("b" a birth time, "m" a
// last-write time; none in journals of earlier versions).
std::optional<std::string_view> ReadCreation(std::string_view time, std::string_view kind,
                                             UnixTime& creation, CreationKind& creationKind) {
  const std::size_t dot = time.find('.');
  if (dot == std::string_view::npos) return kMalformedNumber;
  std::int32_t nanoseconds = 0;
  if (auto why = ReadNumber(time.substr(0, dot), creation.seconds)) return why;
  if (auto why = ReadNumber(time.substr(dot + 1), nanoseconds)) return why;
  if (nanoseconds < 0 || nanoseconds >= 1000000000) return kNumberOutOfRange;
  creation.nanoseconds = nanoseconds;
  if (kind.empty()) {
    creationKind = CreationKind::Unrecorded;
  } else if (kind == "b") {
    creationKind = CreationKind::Birth;
  } else if (kind == "m") {
    creationKind = CreationKind::Modified;
  } else {
    return kUnknownRecord;
  }
  return std::nullopt;
}

bool IsPathSeparator(TChar c) { return c == kSeparator || c == QARN_T('/'); }

// Whether `path` stays inside the folder: relative, no ".." in it, and no
// NUL, which would end it early.
bool StaysInside(const Text& path) {
  if (path.empty() || IsPathSeparator(path[0]) || path.find(TChar(0)) != Text::npos) return false;
  for (std::size_t start = 0; start <= path.size();) {
    std::size_t end = start;
    while (end < path.size() && !IsPathSeparator(path[end])) ++end;
    if (TextView(path).substr(start, end - start) == QARN_T("..")) return false;
    start = end + 1;
  }
  return true;
}

bool IsEntryName(const Text& name) {
  return StaysInside(name) && name != QARN_T(".") &&
         std::none_of(name.begin(), name.end(), IsPathSeparator);
}

// "M <key> <name> <volume> <file> <size> <creation|-> <b|m>", the last
// field missing in journals of earlier versions.
std::optional<std::string_view> ReadMove(const std::vector<std::string_view>& f,
                                         JournalRun::Move& move) {
  if (f.size() != 7 && f.size() != 8) return kWrongFields;
  std::optional<Text> key = UnescapeUnits(f[1]);
  std::optional<Text> file = UnescapeUnits(f[2]);
  if (!key || !file) return kMalformedName;
  if (!StaysInside(*key) || !IsEntryName(*file)) return kNoEntryName;
  move.key = std::move(*key);
  move.name = std::move(*file);
  for (const auto& [text, value] :
       {std::pair{f[3], &move.identity.volume}, std::pair{f[4], &move.identity.file},
        std::pair{f[5], &move.size}}) {
    if (auto why = ReadNumber(text, *value)) return why;
  }
  if (f[6] == "-") return std::nullopt;
  const std::string_view kind = f.size() == 8 ? f[7] : std::string_view();
  if (auto why = ReadCreation(f[6], kind, move.creation, move.creationKind)) return why;
  move.creationKnown = true;
  return std::nullopt;
}

// A journal read line by line: its header, then its records.
class JournalReader {
 public:
  explicit JournalReader(JournalRun& run) : run_(run) {}

  // One line of the header; true once it is whole, after its "started" line.
  std::optional<std::string_view> Header(const std::vector<std::string_view>& f, bool& whole) {
    if (f[0] == "folder") {
      if (f.size() != 2) return kWrongFields;
      std::optional<Text> path = UnescapeUnits(f[1]);
      if (!path) return kMalformedName;
      run_.folderPath = std::move(*path);
      haveFolder_ = true;
    } else if (f[0] == "identity") {
      haveIdentity_ = true;
      if (f.size() == 2 && f[1] == "-") return std::nullopt;
      if (f.size() != 3) return kWrongFields;
      FileIdentity identity;
      if (auto why = ReadNumber(f[1], identity.volume)) return why;
      if (auto why = ReadNumber(f[2], identity.file)) return why;
      run_.folder = identity;
    } else if (f[0] == "path") {
      if (f.size() != 2) return kWrongFields;
      std::optional<Text> path = UnescapeUnits(f[1]);
      if (!path) return kMalformedName;
      run_.absolutePath = std::move(*path);
    } else if (f[0] == "sort") {
      if (f.size() != 2) return kWrongFields;
      unsigned sort = 0;
      if (auto why = ReadNumber(f[1], sort)) return why;
      if (sort < static_cast<unsigned>(SortType::DateModified) ||
          sort > static_cast<unsigned>(kSortTypeCount)) {
        return kNumberOutOfRange;
      }
      run_.sortType = static_cast<SortType>(sort);
      haveSort_ = true;
    } else if (f[0] == "started") {
      if (f.size() != 2) return kWrongFields;
      if (auto why = ReadNumber(f[1], run_.startedMicroseconds)) return why;
      if (!haveFolder_ || !haveIdentity_ || !haveSort_) return kHeaderIncomplete;
      whole = true;
    } else {
      return kUnknownRecord;
    }
    return std::nullopt;
  }

  // One record after the header.
  std::optional<std::string_view> Record(const std::vector<std::string_view>& f) {
    if (f[0] == "M") {
      // An unreadable move keeps its place, so that the records striking
      // out moves by their place strike out the right one.
      const std::size_t number = moves_.size();
      moves_.emplace_back();
      kept_.push_back(number);
      const std::optional<std::string_view> why = ReadMove(f, moves_.back());
      read_.push_back(!why);
      return why;
    }
    if (f[0] == "D") {
      std::optional<JournalRun::Created>& made = created_.emplace_back();
      if (f.size() != 2) return kWrongFields;
      std::optional<Text> key = UnescapeUnits(f[1]);
      if (!key) return kMalformedName;
      if (!StaysInside(*key)) return kNoEntryName;
      made.emplace().key = std::move(*key);
    } else if (f[0] == "DI") {
      // "DI <volume> <file> <creation|-> <b|m> <generation|->": the folder
      // of the "D" before it, as the run found it right after making it.
      if (f.size() != 6) return kWrongFields;
      if (created_.empty()) return kNoFolderBefore;
      if (!created_.back()) return std::nullopt;  // its "D" could not be read
      JournalRun::Created& made = *created_.back();
      JournalRun::Created read = made;
      if (auto why = ReadNumber(f[1], read.identity.volume)) return why;
      if (auto why = ReadNumber(f[2], read.identity.file)) return why;
      if (f[3] != "-") {
        if (auto why = ReadCreation(f[3], f[4], read.creation, read.creationKind)) return why;
      }
      if (f[5] != "-") {
        std::uint64_t generation = 0;
        if (auto why = ReadNumber(f[5], generation)) return why;
        read.generation = generation;
      }
      read.known = true;
      made = std::move(read);
    } else if (f[0] == "XM") {
      // The move written down last was not made.
      if (f.size() != 1) return kWrongFields;
      if (kept_.empty()) return kStrikesNothing;
      kept_.pop_back();
    } else if (f[0] == "XN") {
      if (f.size() != 2) return kWrongFields;
      std::size_t number = 0;
      if (auto why = ReadNumber(f[1], number)) return why;
      const auto at = std::lower_bound(kept_.begin(), kept_.end(), number);
      if (at == kept_.end() || *at != number) return kStrikesNothing;
      kept_.erase(at);
    } else if (f[0] == "XD") {
      if (f.size() != 1) return kWrongFields;
      if (created_.empty()) return kStrikesNothing;
      created_.pop_back();
    } else if (f[0] == "end") {
      if (f.size() != 2) return kWrongFields;
      std::uint64_t moved = 0;
      return ReadNumber(f[1], moved);
    } else {
      return kUnknownRecord;
    }
    return std::nullopt;
  }

  // The moves and subfolders that were read and not struck out.
  void Finish() {
    for (const std::size_t number : kept_) {
      if (read_[number]) run_.moves.push_back(std::move(moves_[number]));
    }
    for (std::optional<JournalRun::Created>& made : created_) {
      if (made) run_.created.push_back(std::move(*made));
    }
  }

 private:
  JournalRun& run_;
  bool haveFolder_ = false;
  bool haveIdentity_ = false;
  bool haveSort_ = false;
  std::vector<JournalRun::Move> moves_;                      // every move written down, by number
  std::vector<bool> read_;                                   // whether each could be read
  std::vector<std::size_t> kept_;                            // the numbers of those not struck out
  std::vector<std::optional<JournalRun::Created>> created_;  // none: unreadable
};

Text Reason(std::string_view why) { return AsciiText(why); }

Text LineReason(std::size_t line, std::string_view why) {
  return AsciiText("line " + std::to_string(line) + ": ") + AsciiText(why);
}

JournalRun Unreadable(const std::string& name, Text why) {
  JournalRun run;
  run.name = name;
  run.startedMicroseconds = StartOf(name).value_or(0);
  run.unreadable = std::move(why);
  return run;
}

// Reads a journal; nothing when nothing was written in it (a run killed
// between creating it and its first write, which comes before its first
// move). Only whole lines are read: the last line may be cut off by a kill
// or a power cut in the middle of a write, and be followed by the zeros of
// a file system that had taken the new length and not yet the bytes; it is
// left out, whatever it holds.
std::optional<JournalRun> Parse(const std::string& name, const std::string& bytes, bool movesToo) {
  if (bytes.find_first_not_of('\0') == std::string::npos) return std::nullopt;
  if (bytes.compare(0, kMagic.size(), kMagic) != 0) {
    const std::size_t written = std::min(bytes.find('\0'), bytes.size());
    const bool cut = written < kMagic.size() &&
                     bytes.compare(0, written, kMagic, 0, written) == 0 &&
                     bytes.find_first_not_of('\0', written) == std::string::npos;
    return Unreadable(name, Reason(cut ? kCutInHeader : kNotAJournal));
  }
  JournalRun run;
  run.name = name;
  JournalReader reader(run);
  bool headerWhole = false;
  std::size_t line = 1;
  for (std::size_t start = kMagic.size();;) {
    const std::size_t end = bytes.find('\n', start);
    if (end == std::string::npos) break;
    ++line;
    const std::vector<std::string_view> f =
        Fields(std::string_view(bytes.data() + start, end - start));
    start = end + 1;
    if (!headerWhole) {
      if (auto why = reader.Header(f, headerWhole)) {
        run = Unreadable(name, LineReason(line, *why));
        return run;
      }
      if (headerWhole && !movesToo) return run;
    } else if (auto why = reader.Record(f)) {
      run.unread.push_back({line, Reason(*why)});
    }
  }
  if (!headerWhole) return Unreadable(name, Reason(kCutInHeader));
  reader.Finish();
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
    const OpResult read = store.Read(name, kHeaderLimit, bytes);
    // Taken back, or removed as too old, by another program since the
    // listing.
    if (read.status == Status::NotFound) continue;
    if (!read.ok()) return Unreadable(name, read.message);
    std::optional<JournalRun> header = Parse(name, bytes, false);
    if (!header) continue;
    // Whose run it was cannot be told: it may be this folder's newest.
    if (!header->unreadable.empty()) return header;
    if (!IsRunOn(*header, folder)) continue;
    if (!movesToo) return header;
    const OpResult whole = store.Read(name, static_cast<std::size_t>(-1), bytes);
    if (!whole.ok()) return Unreadable(name, whole.message);
    std::optional<JournalRun> run = Parse(name, bytes, true);
    // Emptied since its header was read.
    if (!run) return Unreadable(name, Reason(kCutInHeader));
    return run;
  }
  return std::nullopt;
}

Text JournalPath(JournalStore& store, const JournalRun& run) {
  return store.Location() + kSeparator + AsciiText(run.name);
}

OpResult MarkUndone(JournalStore& store, const JournalRun& run) {
  std::string undone = run.name;
  if (EndsWith(undone, kOpenSuffix)) undone.resize(undone.size() - kOpenSuffix.size());
  return store.Rename(run.name, undone + std::string(kUndoneSuffix));
}

}  // namespace qarn
