#include "run_moves.h"

#include <algorithm>
#include <utility>

#include "run_error.h"

namespace qarn {

FolderWorkers::FolderWorkers(Folder& folder, std::size_t threads) : folder_(folder) {
  threads_.reserve(threads);
  for (std::size_t i = 0; i < threads; ++i) threads_.emplace_back([this] { Work(); });
}

FolderWorkers::~FolderWorkers() { Stop(); }

void FolderWorkers::Start(Job& job) {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    waiting_.push_back(&job);
  }
  started_.notify_one();
}

void FolderWorkers::WaitFor(const Job& job) {
  std::unique_lock<std::mutex> lock(mutex_);
  finished_.wait(lock, [&job] { return job.done; });
}

void FolderWorkers::Stop() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    waiting_.clear();
  }
  started_.notify_all();
  for (std::thread& thread : threads_) {
    if (thread.joinable()) thread.join();
  }
}

void FolderWorkers::Work() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    started_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
    if (stopping_) return;
    Job& job = *waiting_.front();
    waiting_.pop_front();
    lock.unlock();
    if (job.kind == Job::Kind::Move) {
      OpResult moved = folder_.Move(job.name, job.target);
      lock.lock();
      job.moved = std::move(moved);
    } else {
      EntryInfo info = folder_.Examine(job.name);
      lock.lock();
      job.info = std::move(info);
    }
    job.done = true;
    finished_.notify_all();
  }
}

namespace {

bool IsDotOrDotDot(TextView name) { return name == QARN_T(".") || name == QARN_T(".."); }

}  // namespace

StatusReadAhead::StatusReadAhead(Folder& folder, const NameList& listing, bool namesOnly,
                                 std::size_t inFlight)
    : folder_(folder), listing_(listing), namesOnly_(namesOnly), ahead_(inFlight) {
  if (ahead_ > 1) workers_ = std::make_unique<FolderWorkers>(folder, ahead_);
}

bool StatusReadAhead::ReadAhead(std::size_t index) const {
  // Only what the listing calls a regular file: a link's status is that of
  // its target, which a move before it in the run may take away.
  if (listing_.KindOf(index) != ListedKind::File || IsDotOrDotDot(listing_[index])) return false;
  return !(namesOnly_ && numbersHold_);
}

EntryInfo StatusReadAhead::Examine(std::size_t index) {
  if (!workers_) {
    // A link's status is that of its target, which a move kept for the
    // batch may take away: the moves before it are made first.
    if (listing_.KindOf(index) != ListedKind::File && finishMoves_) finishMoves_();
    return folder_.Examine(listing_[index]);
  }
  if (next_ <= index) next_ = index;
  while (jobs_.size() < ahead_ && next_ < listing_.size()) {
    if (ReadAhead(next_)) {
      FolderWorkers::Job& job = jobs_.emplace_back();
      job.kind = FolderWorkers::Job::Kind::Examine;
      job.name = listing_[next_];
      indexes_.push_back(next_);
      workers_->Start(job);
    }
    ++next_;
  }
  while (!indexes_.empty() && indexes_.front() <= index) {
    workers_->WaitFor(jobs_.front());
    const bool wanted = indexes_.front() == index;
    EntryInfo info = std::move(jobs_.front().info);
    jobs_.pop_front();
    indexes_.pop_front();
    if (wanted) return info;
  }
  // Not read ahead: asked once the moves before it are made, as one move at
  // a time would ask it.
  if (finishMoves_) finishMoves_();
  return folder_.Examine(listing_[index]);
}

namespace {

// Whether `now` is the subfolder the run made, as `made` saw it right after:
// the same entry (its number where the file system keeps numbers) with the
// same creation time, which a folder made since under that name does not
// have, even where it gets the same number.
bool IsTheFolderMade(const EntryInfo& made, const EntryInfo& now) {
  return made.creationKnown && now.creationKnown && now.isDirectory &&
         now.identity == made.identity && now.creation.seconds == made.creation.seconds &&
         now.creation.nanoseconds == made.creation.nanoseconds;
}

}  // namespace

OpResult MoveIntoSubfolder(Folder& folder, TextView name, const Text& subfolder, const Text& target,
                           RunJournal* journal) {
  // The move is tried first: in a folder being ordered the subfolder mostly
  // exists already, so one call does the work. Only when the target folder
  // is missing is it created and the move tried again.
  OpResult moved = folder.Move(name, target);
  if (moved.status != Status::NotFound) return moved;
  if (journal != nullptr) journal->WillCreateFolder(subfolder);
  OpResult created = folder.CreateDirectory(subfolder);
  if (!created.ok()) {
    if (journal != nullptr) journal->FolderNotCreated();
    // The folder exists after all, so the move's own error tells why.
    if (created.status == Status::AlreadyExists) return moved;
    return created;
  }
  const EntryInfo made = folder.ExamineSubfolder(subfolder);
  const std::optional<std::uint64_t> generation = folder.DirectoryGeneration(subfolder);
  if (journal != nullptr) journal->FolderCreated(made, generation);
  OpResult movedIn = folder.Move(name, target);
  if (movedIn.ok()) return movedIn;
  // The move was refused (a sticky folder, another user's file), or the file
  // has gone (another run took it; the first NotFound was its own): the
  // subfolder made for it goes again, so that a run that moved nothing
  // leaves nothing, not even in a journal. Only if it is still the one made
  // and empty: another run may be filling it already. (Another folder put in
  // its place between the look and the removal would go if empty: no call
  // removes a folder by what it is rather than by its name.)
  // (On ext4 a folder made again within the same clock tick gets the same
  // number and birth time, but another generation.)
  if (IsTheFolderMade(made, folder.ExamineSubfolder(subfolder)) &&
      folder.DirectoryGeneration(subfolder) == generation &&
      folder.RemoveEmptyDirectory(subfolder).ok() && journal != nullptr) {
    journal->FolderNotCreated();
  }
  return movedIn;
}

namespace {

// What is left of a name once everything is dropped that a file system may
// take as the same in two names: trailing dots and blanks (SMB shares of
// Windows servers), and letters, which letter case and Unicode
// normalisation map onto one another, ASCII or not (the Kelvin sign is a
// "k" where case is ignored). Two names a file system takes for one leave
// the same; most names of one folder leave different ones (their numbers).
Text Folded(TextView name) {
  std::size_t end = name.size();
  while (end > 0 && (name[end - 1] == QARN_T('.') || name[end - 1] == QARN_T(' '))) --end;
  Text folded;
  for (const TChar c : name.substr(0, end)) {
    const auto unit = static_cast<std::make_unsigned_t<TChar>>(c);
    const bool letter = (unit | 0x20) >= 'a' && (unit | 0x20) <= 'z';
    if (unit < 0x80 && !letter) folded.push_back(c);
  }
  return folded;
}

}  // namespace

RunMoves::RunMoves(Folder& folder, FolderWorkers* workers, RunJournal* journal, ProgressSink& sink,
                   RunSummary& summary, TextView folderPath, std::size_t movesPerBatch)
    : folder_(folder),
      workers_(workers),
      journal_(journal),
      sink_(sink),
      summary_(summary),
      folderPath_(folderPath),
      inFlight_(workers != nullptr ? workers->Threads() : 1),
      movesPerBatch_(std::max<std::size_t>(movesPerBatch, 1)) {}

RunMoves::~RunMoves() {
  if (workers_ != nullptr) workers_->Stop();
}

RunMoves::Batched& RunMoves::Later(Pending::Kind kind) {
  if (batched_ == batch_.size()) batch_.resize(std::max<std::size_t>(batch_.size() * 2, 16));
  Batched& later = batch_[batched_++];
  later.kind = kind;
  later.steps = std::exchange(steps_, Steps{});
  return later;
}

void RunMoves::Progress(std::size_t handled, std::size_t total) {
  if (batched_ != 0) {
    if (steps_.to != steps_.from && (handled != steps_.to || total != steps_.total)) {
      Later(Pending::Kind::Progress);
    }
    if (steps_.to == steps_.from) steps_ = {handled, handled, total};
    ++steps_.to;
    return;
  }
  if (pending_.empty()) {
    sink_.Progress(handled, total);
    return;
  }
  Pending& later = pending_.emplace_back();
  later.kind = Pending::Kind::Progress;
  later.handled = handled;
  later.total = total;
}

void RunMoves::Known(TextView name, const Text& key, const OpResult& outcome, Action action) {
  if (batched_ != 0) {
    Batched& later = Later(Pending::Kind::Known);
    later.name = name;
    later.key.assign(key);
    later.outcome = outcome;
    later.action = action;
    return;
  }
  if (pending_.empty()) {
    Tell(name, key, outcome, action);
    return;
  }
  Pending& later = pending_.emplace_back();
  later.kind = Pending::Kind::Known;
  later.name = name;
  later.key = key;
  later.outcome = outcome;
  later.action = action;
}

void RunMoves::Count(const OpResult& outcome) {
  if (outcome.ok()) {
    ++summary_.moved;
  } else {
    ++summary_.notMoved;
  }
}

void RunMoves::Tell(TextView name, const Text& key, const OpResult& outcome, Action action) {
  sink_.Tried({folderPath_, name, key, outcome, action});
}

// Where a move may go beside the ones under way with the same outcome it
// would have alone: into a subfolder known to be there, under a name that no
// move under way may take for its own.
bool RunMoves::CanOverlap(TextView name, const Text& key) const {
  return inFlight_ > 1 && ready_.count(key) != 0 && folded_.count(Folded(name)) == 0;
}

void RunMoves::MoveNow(TextView name, const Text& key, const Text& target, const EntryInfo& info) {
  if (journal_ != nullptr) {
    journal_->WillMove(name, key, info);
    journal_->Commit();
  }
  const OpResult moved = MoveIntoSubfolder(folder_, name, key, target, journal_);
  if (journal_ != nullptr && !moved.ok()) journal_->MoveFailed();
  Count(moved);
  if (inFlight_ > 1 && moved.ok()) ready_.insert(key);
  Tell(name, key, moved, Action::Move);
}

// Writes the batch down and makes its moves in order, telling each move and
// what came between them. A journal that cannot be written leaves the rest
// of the batch unmade and untold, as a run moving one file at a time stops
// at the move it could not write down.
void RunMoves::MakeBatch() {
  // The steps after the last entry come last.
  if (steps_.to != steps_.from) Later(Pending::Kind::Progress);
  const std::size_t count = std::exchange(batched_, 0);
  batchMoves_ = 0;
  try {
    journal_->Commit();
    for (std::size_t i = 0; i < count; ++i) {
      const Batched& later = batch_[i];
      for (std::size_t step = later.steps.from; step != later.steps.to; ++step) {
        sink_.Progress(step, later.steps.total);
      }
      switch (later.kind) {
        case Pending::Kind::Progress:
          break;
        case Pending::Kind::Known:
          Tell(later.name, later.key, later.outcome, later.action);
          break;
        case Pending::Kind::Move: {
          target_.assign(later.key).append(1, kSeparator).append(later.name);
          const OpResult moved =
              MoveIntoSubfolder(folder_, later.name, later.key, target_, journal_);
          if (!moved.ok()) journal_->MoveFailed(later.number);
          Count(moved);
          Tell(later.name, later.key, moved, Action::Move);
          break;
        }
      }
    }
  } catch (const RunError&) {
    journalFailed_ = true;
    throw;
  }
}

void RunMoves::Move(TextView name, const Text& key, const Text& target, const EntryInfo& info) {
  if (inFlight_ == 1 && journal_ != nullptr) {
    const std::size_t number = journal_->WillMove(name, key, info);
    Batched& move = Later(Pending::Kind::Move);
    move.name = name;
    move.key.assign(key);
    move.number = number;
    if (++batchMoves_ == movesPerBatch_) MakeBatch();
    return;
  }
  if (!CanOverlap(name, key)) {
    Drain();
    MoveNow(name, key, target, info);
    return;
  }
  std::size_t number = 0;
  if (journal_ != nullptr) {
    number = journal_->WillMove(name, key, info);
    journal_->Commit();
  }
  Pending& move = pending_.emplace_back();
  move.kind = Pending::Kind::Move;
  move.name = name;
  move.key = key;
  move.journalNumber = number;
  move.job.name = name;
  move.job.target = target;
  folded_.insert(Folded(name));
  workers_->Start(move.job);
  ++underWay_;
  while (underWay_ >= inFlight_) CompleteFront();
}

// Tells a progress step or a known outcome that waited for the moves before
// it; false for a move, which is the caller's to tell.
bool RunMoves::TellIfNoMove(const Pending& later) {
  switch (later.kind) {
    case Pending::Kind::Progress:
      sink_.Progress(later.handled, later.total);
      return true;
    case Pending::Kind::Known:
      Tell(later.name, later.key, later.outcome, later.action);
      return true;
    case Pending::Kind::Move:
      break;
  }
  return false;
}

// Tells what comes first in listing order, waiting for its move if it is one.
void RunMoves::CompleteFront() {
  Pending& head = pending_.front();
  if (head.kind == Pending::Kind::Move) workers_->WaitFor(head.job);
  Pending front = std::move(head);
  pending_.pop_front();
  if (TellIfNoMove(front)) return;
  --underWay_;
  folded_.erase(Folded(front.name));
  OpResult moved = std::move(front.job.moved);
  try {
    // The subfolder went away since the move before (another program
    // removed or renamed it): alone, the move would now find it missing and
    // create it, or find it recreated by the move before.
    if (moved.status == Status::NotFound) {
      moved = MoveIntoSubfolder(folder_, front.name, front.key, front.job.target, journal_);
    }
    if (journal_ != nullptr && !moved.ok()) journal_->MoveFailed(front.journalNumber);
  } catch (const RunError&) {
    journalFailed_ = true;
    throw;
  }
  Count(moved);
  Tell(front.name, front.key, moved, Action::Move);
}

void RunMoves::Drain() {
  while (!pending_.empty()) CompleteFront();
}

void RunMoves::Finish() {
  if (batched_ != 0) MakeBatch();
  Drain();
}

void RunMoves::EndAfterError() {
  if (!journalFailed_) {
    try {
      Finish();
      return;
    } catch (const RunError&) {
      // The journal failed as well: the moves not started stay unmade.
    }
  }
  if (workers_ != nullptr) workers_->Stop();
  // What the threads did is told, in order, and nothing more is written.
  for (Pending& later : pending_) {
    if (TellIfNoMove(later)) continue;
    if (!later.job.done) return;
    Count(later.job.moved);
    Tell(later.name, later.key, later.job.moved, Action::Move);
  }
  pending_.clear();
}

}  // namespace qarn
