#include "order.h"

#include <algorithm>
#include <optional>
#include <variant>

#include "age_filter.h"
#include "foresight.h"
#include "name_keys.h"
#include "run_error.h"
#include "run_moves.h"

namespace qarn {

namespace {

bool IsDotOrDotDot(TextView name) { return name == QARN_T(".") || name == QARN_T(".."); }

bool NamesTheFolderItself(const Text& key) { return key.empty() || key == QARN_T("."); }

const OpResult& InPlace() {
  static const OpResult inPlace{Status::InPlace, QARN_T("already in that folder")};
  return inPlace;
}

const OpResult& SystemFile() {
  static const OpResult systemFile{Status::SystemFile, QARN_T("system file")};
  return systemFile;
}

bool IsBlankOrControl(TChar c) { return static_cast<std::make_unsigned_t<TChar>>(c) <= 0x20; }

// Date keys lose leading and trailing blanks and control characters, so the
// subfolder that is created is the one the file is moved into.
Text TrimKey(Text key) {
  std::size_t end = key.size();
  while (end > 0 && IsBlankOrControl(key[end - 1])) --end;
  std::size_t begin = 0;
  while (begin < end && IsBlankOrControl(key[begin])) ++begin;
  return key.substr(begin, end - begin);
}

/// The date a picture or video was taken: the local calendar fields for its
/// key, and the moment its age counts from.
struct Taken {
  DateParts local;
  UnixTime moment;
};

std::optional<Taken> TakenOf(const EntryPath& path, const RunEnvironment& env) {
  TakenDateReader& reader = env.takenDates != nullptr ? *env.takenDates : SystemTakenDateReader();
  const std::optional<TakenTime> taken = reader.TakenDate(path.Join());
  if (!taken) return std::nullopt;
  if (const UnixTime* utc = std::get_if<UnixTime>(&*taken)) {
    return Taken{env.clock.LocalParts(*utc), *utc};
  }
  const DateParts& local = std::get<DateParts>(*taken);
  const UnixTime now = env.clock.Now();
  return Taken{local, TakenMoment(local, now, env.clock.LocalParts(now))};
}

// A file that tells no date taken counts by its modification time, as in the
// modification modes.
bool PassesAgeTest(const OrderRequest& request, const EntryInfo& info, const EntryPath& path,
                   const std::optional<Taken>& taken, const RunEnvironment& env) {
  if (request.OlderThan == 0) return true;
  const UnixTime now = env.clock.Now();
  const bool creation = UsesCreationTime(request.SortType);
  if (taken      ? IsTakenOldEnough(taken->moment, request.OlderThan, now)
      : creation ? IsFileOldEnough(info, request.OlderThan, now)
                 : IsFileModifiedOldEnough(info, path, request.OlderThan, now)) {
    return true;
  }
  // A file that has gone has no age to wait for.
  if (env.filter != nullptr && (!creation || info.creationKnown)) {
    const UnixTime fileTime = taken      ? taken->moment
                              : creation ? GetFileCreationDate(info, now)
                                         : GetFileModifiedDate(info, path);
    env.filter->TooYoung(path.name, ComesOfAge(fileTime, request.OlderThan));
  }
  return false;
}

Text KeyOf(const OrderRequest& request, const EntryInfo& info, const EntryPath& path,
           const std::optional<Taken>& taken, const RunEnvironment& env) {
  if (taken) return TrimKey(MakeDateKey(request.SortType, taken->local, env.dateSettings));
  switch (request.SortType) {
    case SortType::Extension:
      return ExtensionKey(path.name);
    case SortType::FirstCharacter:
      return FirstCharacterKey(path.name);
    case SortType::DateCreated:
    case SortType::YearCreated:
    case SortType::YearMonthCreated: {
      const UnixTime created = GetFileCreationDate(info, env.clock.Now());
      return TrimKey(
          MakeDateKey(request.SortType, env.clock.LocalParts(created), env.dateSettings));
    }
    default: {
      // The modification modes, and a picture or video that tells no date taken.
      const UnixTime modified = GetFileModifiedDate(info, path);
      return TrimKey(
          MakeDateKey(request.SortType, env.clock.LocalParts(modified), env.dateSettings));
    }
  }
}

}  // namespace

RunSummary OrderFolder(const OrderRequest& request, ProgressSink& sink, const RunEnvironment& env) {
  sink.Started({request.SortType, request.FilesMask, env.wording});

  RunSummary summary;
  // A folder that cannot be read ends the run as an error: reporting an empty
  // listing as a finished run would tell a scheduled job that all went well.
  OpResult opened;
  std::unique_ptr<Folder> folder = env.fileSystem.OpenFolder(request.FolderPath, opened);
  NameList listing;
  const OpResult listed = folder ? folder->List(request.FilesMask, listing) : opened;
  if (!listed.ok()) {
    throw RunError(QARN_T("Can't read folder ") + request.FolderPath, listed.message);
  }
  const Text folderPrefix = request.FolderPath + kSeparator;

  std::optional<RunJournal> journal;
  if (env.journal != nullptr && !env.preview) {
    journal.emplace(*env.journal, RunFolderOf(env.fileSystem, request.FolderPath),
                    request.SortType);
  }
  // Sorting by name with no age limit needs no time of a file; a regular
  // file, as the listing tells it, then needs no status call at all, unless
  // the journal is to tell it from a newcomer that gets its number later
  // (by its birth time).
  const bool namesOnly = !IsDateMode(request.SortType) && request.OlderThan == 0 && !journal;
  // The listing's file number stands for the file's own in the journal. Some
  // file systems number a listing otherwise (FUSE ones without inode numbers
  // of their own, such as exfat-fuse), so the first regular file is asked for
  // its status and the listing's numbers are taken only when its number
  // matches; else every entry is asked, as in the date modes.
  bool numbersChecked = false;
  bool numbersHold = false;
  const std::uint64_t volume = folder->Volume();
  std::optional<Foresight> foresight;
  if (env.preview) foresight.emplace(*folder);
  const Action action = env.preview ? Action::Preview : Action::Move;

  const std::size_t inFlight = env.movesInFlight != 0 ? env.movesInFlight : folder->MovesInFlight();
  StatusReadAhead statuses(*folder, listing, namesOnly, inFlight);
  // A filter is asked about each file right before its move (the watch
  // holds the file against writers until then): its moves go one at a time.
  RunMoves moves(*folder, statuses.Workers(), journal ? &*journal : nullptr, sink, summary,
                 request.FolderPath, env.filter != nullptr ? 1 : kMovesPerBatch);
  statuses.FinishMovesWith([&moves] { moves.Finish(); });
  Text target;  // reused from file to file
  try {
    for (std::size_t index = 0; index < listing.size(); ++index) {
      if ((env.filter != nullptr && env.filter->StopRequested()) ||
          (env.stop != nullptr && env.stop->StopRequested())) {
        summary.stopped = true;
        break;
      }
      moves.Progress(index, listing.size());
      const TextView name = listing[index];
      if (IsDotOrDotDot(name)) continue;
      EntryInfo info;
      const bool listedFile = namesOnly && listing.KindOf(index) == ListedKind::File;
      if (listedFile && numbersHold) {
        info.identity = {volume, listing.FileNumberOf(index)};
      } else {
        info = statuses.Examine(index);
        // A link's target may be one that a move before takes away or makes.
        if (foresight && listing.KindOf(index) != ListedKind::File) {
          info = foresight->Examine(name, std::move(info));
        }
        if (listedFile && !numbersChecked && info.modifiedKnown && !info.isDirectory) {
          numbersChecked = true;
          numbersHold = info.identity == FileIdentity{volume, listing.FileNumberOf(index)};
          statuses.ListedNumbersHold(numbersHold);
        }
        if (info.isDirectory) continue;
      }
      const EntryPath path{folderPrefix, name};
      std::optional<Taken> taken;
      if (UsesTakenDate(request.SortType)) taken = TakenOf(path, env);
      if (!PassesAgeTest(request, info, path, taken, env)) {
        ++summary.tooRecent;
        continue;
      }
      if (env.filter != nullptr && !env.filter->Consider(name)) continue;

      const Text key = KeyOf(request, info, path, taken, env);
      ++summary.tried;
      // A key that names the folder itself (".profile" by its first
      // character, "notes." by its empty extension): the file is where it
      // belongs. No move is tried, as it could only be onto the file itself.
      if (NamesTheFolderItself(key)) {
        moves.Known(name, key, InPlace(), action);
        continue;
      }
      // Windows' own files (desktop.ini, Thumbs.db) do their work only where
      // they are. The user asked nothing wrong: it is no failure.
      if (info.system) {
        moves.Known(name, key, SystemFile(), action);
        continue;
      }
      target.assign(key).append(1, kSeparator).append(name);
      if (foresight) {
        const OpResult foretold = foresight->Move(name, key);
        if (foretold.ok()) {
          ++summary.moved;
        } else {
          ++summary.notMoved;
        }
        moves.Known(name, key, foretold, action);
      } else {
        moves.Move(name, key, target, info);
      }
    }
    moves.Finish();
  } catch (const RunError&) {
    // The moves started before the error are finished and told of.
    moves.EndAfterError();
    // The moves made so far stay in the journal, to be taken back; a
    // journal of no move goes.
    if (journal) {
      try {
        journal->Close(summary.moved);
      } catch (const RunError&) {
        // The error that ended the run is the one to report.
      }
    }
    throw;
  }
  if (journal) journal->Close(summary.moved);
  if (summary.stopped) return summary;
  sink.Progress(listing.size(), listing.size());

  sink.Finished();
  return summary;
}

}  // namespace qarn
