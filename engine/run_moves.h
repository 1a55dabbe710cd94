// The calls of a run that wait on the file system: the status calls and the
// moves. Where the folder answers at once they are made one after another,
// as the run comes to them; with a journal, a batch at a time, once the
// batch is written down (RunJournal::Commit). Where each waits for a network
// (Folder::MovesInFlight above 1), several are under way at once on threads
// of the run's own, while the journal, the lines and the progress still come
// out in listing order, exactly as one move at a time would give them.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_set>
#include <vector>

#include "file_system.h"
#include "journal.h"
#include "name_list.h"
#include "order.h"

namespace qarn {

/// Threads that make the folder's calls handed to them, oldest first.
class FolderWorkers {
 public:
  struct Job {
    enum class Kind { Examine, Move } kind = Kind::Move;
    TextView name;
    Text target;  // a move's
    OpResult moved;
    EntryInfo info;  // an examination's
    bool done = false;
  };

  FolderWorkers(Folder& folder, std::size_t threads);
  /// Waits for the calls under way; those not started are dropped.
  ~FolderWorkers();
  FolderWorkers(const FolderWorkers&) = delete;
  FolderWorkers& operator=(const FolderWorkers&) = delete;

  /// `job` must stay where it is until it is done or the workers stopped.
  void Start(Job& job);
  void WaitFor(const Job& job);
  /// Drops the jobs not started and waits for the ones under way.
  void Stop();
  std::size_t Threads() const { return threads_.size(); }

 private:
  void Work();

  Folder& folder_;
  std::mutex mutex_;
  std::condition_variable started_;
  std::condition_variable finished_;
  std::deque<Job*> waiting_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

/// The status calls of a run, made ahead of it in listing order where the
/// folder's calls overlap.
class StatusReadAhead {
 public:
  /// Above 1, `inFlight` calls are under way at once, on threads that the
  /// run's moves share.
  StatusReadAhead(Folder& folder, const NameList& listing, bool namesOnly, std::size_t inFlight);
  /// The status of the entry at `index`, which the run needs.
  EntryInfo Examine(std::size_t index);
  /// Whether the listing's file numbers stand for the files' own, as the
  /// run learns from the first regular file: from then on a names-only run
  /// asks no regular file of the listing for its status.
  void ListedNumbersHold(bool hold) { numbersHold_ = hold; }
  /// What finishes the run's moves under way: called before an entry that
  /// was not read ahead is asked for its status.
  void FinishMovesWith(std::function<void()> finish) { finishMoves_ = std::move(finish); }
  /// The threads for the moves, started with the read-ahead's own.
  FolderWorkers* Workers() { return workers_.get(); }

 private:
  Folder& folder_;
  const NameList& listing_;
  bool namesOnly_;
  bool numbersHold_ = false;
  std::size_t ahead_;
  std::deque<FolderWorkers::Job> jobs_;  // for the entries from `next_` on
  std::deque<std::size_t> indexes_;
  std::size_t next_ = 0;  // the first entry not handed out yet
  std::unique_ptr<FolderWorkers> workers_;

  // Whether the entry at `index` is asked for its status ahead of the run.
  bool ReadAhead(std::size_t index) const;
  std::function<void()> finishMoves_;
};

/// The moves of a run and what it tells of them.
class RunMoves {
 public:
  /// One move at a time, a journal's moves go `movesPerBatch` at a time.
  RunMoves(Folder& folder, FolderWorkers* workers, RunJournal* journal, ProgressSink& sink,
           RunSummary& summary, TextView folderPath, std::size_t movesPerBatch);
  /// Stops the threads' work on moves not started.
  ~RunMoves();
  RunMoves(const RunMoves&) = delete;
  RunMoves& operator=(const RunMoves&) = delete;

  void Progress(std::size_t handled, std::size_t total);
  /// A file whose outcome is known without a move (in place; foretold).
  void Known(TextView name, const Text& key, const OpResult& outcome, Action action);
  /// Writes the move down in the journal and makes it, or starts it, or
  /// keeps it for the batch.
  void Move(TextView name, const Text& key, const Text& target, const EntryInfo& info);
  /// Makes the moves kept for the batch and waits for the moves under way,
  /// and tells of them.
  void Finish();
  /// After an error that ends the run: the moves started before it are
  /// finished and told of; where the journal itself failed, no move that
  /// did not start yet is made.
  void EndAfterError();

 private:
  struct Pending {
    enum class Kind { Progress, Known, Move } kind;
    std::size_t handled = 0;
    std::size_t total = 0;
    TextView name;
    Text key;
    OpResult outcome;
    Action action = Action::Move;
    std::size_t journalNumber = 0;
    FolderWorkers::Job job;
  };

  // Progress steps in a row, [from, to) of `total`: told before what comes
  // after them.
  struct Steps {
    std::size_t from = 0;
    std::size_t to = 0;
    std::size_t total = 0;
  };
  // What waits for the batch's moves, to be told in order: the progress
  // steps before it, then a known outcome or a move (or nothing more).
  struct Batched {
    Pending::Kind kind = Pending::Kind::Move;
    Steps steps;
    std::size_t number = 0;  // a move's in the journal
    TextView name;
    Text key;
    OpResult outcome;  // a known outcome's
    Action action = Action::Move;
  };

  bool CanOverlap(TextView name, const Text& key) const;
  Batched& Later(Pending::Kind kind);
  void MakeBatch();
  void MoveNow(TextView name, const Text& key, const Text& target, const EntryInfo& info);
  void Tell(TextView name, const Text& key, const OpResult& outcome, Action action);
  bool TellIfNoMove(const Pending& later);
  void CompleteFront();
  void Drain();
  void Count(const OpResult& outcome);

  Folder& folder_;
  FolderWorkers* workers_;
  RunJournal* journal_;
  ProgressSink& sink_;
  RunSummary& summary_;
  TextView folderPath_;
  std::size_t inFlight_;
  std::size_t movesPerBatch_;
  std::size_t underWay_ = 0;
  bool journalFailed_ = false;
  std::deque<Pending> pending_;
  // The batch: its entries are kept from batch to batch, so that their keys
  // keep their room.
  std::vector<Batched> batch_;
  std::size_t batched_ = 0;  // entries of batch_ in use
  std::size_t batchMoves_ = 0;
  Steps steps_;  // the progress steps since the last entry
  Text target_;
  // Subfolders this run has moved a file into: a move into one of them can
  // be under way beside others. The first into a subfolder waits for the
  // moves before it and is made alone, since it may have to create the
  // subfolder, and a file before it may hold the subfolder's name.
  std::unordered_set<Text> ready_;
  // The names of the moves under way as a file system that ignores letter
  // case sees them: two names it takes for one never move side by side.
  std::unordered_set<Text> folded_;
};

/// Moves one file into its subfolder, creating the subfolder when it is
/// missing, as a run does with one move at a time.
OpResult MoveIntoSubfolder(Folder& folder, TextView name, const Text& subfolder, const Text& target,
                           RunJournal* journal);

}  // namespace qarn
