// The folder list of both windows without a toolkit: one folder's subfolders
// and the files that match the mask, read through the engine's file system on
// a thread of its own, sorted, with its state (being read, read, cannot be
// read, gone), and the renames and drops done in it. A view shows Rows() and
// forwards what the user did; it marshals each batch to its own thread (Qt
// by a queued call, Win32 by a posted message) and hands it back to Accept.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "file_system.h"
#include "mask.h"
#include "text.h"

namespace qarn::gui {

/// One entry of the list, as read; views make their texts from it.
struct BrowserRow {
  Text name;
  bool isFolder = false;  // a folder, or a link to one
  bool compressed = false;
  std::uint64_t size = 0;
  UnixTime modified;
  /// The name with letter case folded (folded_text.h), made once when the
  /// row is read rather than at every comparison.
  std::vector<std::uint32_t> sortKey;
  /// The view's own marks (its selection, say), which stay with the row as
  /// rows change places; the browser never reads them.
  std::uint32_t viewMarks = 0;
};

/// A row made from an entry of a listing.
BrowserRow RowFromEntry(const FolderEntry& entry);

enum class SortColumn { Name, Size, Type, Modified };

/// The list's order by name: folders first, then letter case ignored, then
/// by the name's code units; negative, zero or positive.
int CompareNames(const BrowserRow& a, const BrowserRow& b);

/// Folders first whichever way, then by `column`, ties by name. Type is the
/// extension (the text after the last dot), letter case ignored, from which
/// both views' type names follow.
struct RowOrder {
  SortColumn column = SortColumn::Name;
  bool ascending = true;
  bool operator()(const BrowserRow& a, const BrowserRow& b) const;
};

/// What the list tells of its folder besides its rows.
enum class ListState { Empty, Reading, Read, Unreadable, Gone };

/// The text both views show for a folder that cannot be read or has gone
/// (in the list or its status); empty for the other states.
Text ListStateText(ListState state, const Text& reason);

/// `folder` and `name` joined by the platform's separator, also when
/// `folder` ends in one (a root).
Text JoinPath(const Text& folder, TextView name);

/// The one text of a failed move of `from` (a drop), for both views, naming
/// the entry as the user sees it: "Can't move name: the system's reason."
Text MoveFailureText(const Text& from, const OpResult& result);

/// Gives the entry `name` of `folder` the name `newName` through the engine's
/// move, which never replaces; the one rename of both views' lists and
/// trees. Empty when done (or when the name stays as it is), else why not:
/// the name's refusal (entry_name.h), which leaves the file system alone,
/// or "Can't rename name: the system's reason."
Text RenameEntry(FileSystem& fileSystem, const Text& folder, const Text& name, const Text& newName);

class FolderBrowser {
 public:
  /// A part of a reading on its way from the reading thread to the view's.
  struct Batch {
    std::uint64_t generation = 0;
    std::vector<BrowserRow> rows;  // sorted by the order at the time of reading
    RowOrder order;
    bool last = false;
    OpResult result;  // with the last batch: how the listing ended
  };
  /// Called on the reading thread when a batch waits; the view brings it to
  /// its own thread and calls Accept there. May come until the destructor
  /// returns, never after.
  using Notify = std::function<void(std::shared_ptr<Batch> batch)>;

  explicit FolderBrowser(FileSystem& fileSystem, Notify notify);
  /// Cancels the reading and waits for its thread to end.
  ~FolderBrowser();
  FolderBrowser(const FolderBrowser&) = delete;
  FolderBrowser& operator=(const FolderBrowser&) = delete;

  /// Shows `folder`: the rows shown so far go at once, and a reading under
  /// way is cancelled (none of its rows is accepted any more).
  void Open(const Text& folder);
  /// Shows nothing (a view that shows a folder of its own, without a
  /// path): a reading under way is cancelled, the rows go.
  void Close();
  /// Reads the shown folder afresh (after a change in it, a new mask): the
  /// rows shown stay until the first of the new ones come.
  void Reload();
  /// The files to show from the next reading on; subfolders always show.
  void SetMask(const Text& mask);
  /// Sorts the rows anew, and the rows of later readings.
  void SetOrder(RowOrder order);

  /// Takes a batch on the view's thread. False, and nothing changes, when
  /// it belongs to a reading that a newer one replaced.
  bool Accept(Batch& batch);
  /// Whether Accept would take `batch`: it belongs to the present reading.
  bool Wanted(const Batch& batch) const { return batch.generation == generation_; }

  const Text& Folder() const { return folder_; }
  const std::vector<BrowserRow>& Rows() const { return rows_; }
  std::vector<BrowserRow>& MutableRows() { return rows_; }
  ListState State() const { return state_; }
  bool Reading() const { return state_ == ListState::Reading; }
  /// The text for the state (ListStateText); empty while the folder reads fine.
  Text StateText() const { return ListStateText(state_, reason_); }
  const RowOrder& Order() const { return order_; }

  /// Gives row `row` the name `newName` through the engine's move, which
  /// never replaces; the row keeps its place. Empty when done, else the
  /// failure (RenameEntry), and the row keeps its name.
  Text Rename(std::size_t row, const Text& newName);

  /// What a drop did: whether anything moved, and one failure text per
  /// entry that did not.
  struct DropOutcome {
    bool moved = false;
    std::vector<Text> failures;
  };
  /// Moves each of `paths` into `folder` under its own name, never
  /// replacing; an entry that is in `folder` already stays, and nothing is
  /// said of it. The list reads its folder afresh when anything moved.
  DropOutcome MoveInto(const std::vector<Text>& paths, const Text& folder);

 private:
  struct Request {
    std::uint64_t generation = 0;
    Text folder;
    Text mask;
    RowOrder order;
  };
  void Start(bool keepRows);
  void Run();
  void Read(const Request& request);
  void Hand(const Request& request, std::vector<BrowserRow>& rows, bool last, OpResult result);

  FileSystem& fileSystem_;
  Notify notify_;

  // The view's thread's own.
  Text folder_;
  Text mask_ = QARN_T("*.*");
  RowOrder order_;
  std::vector<BrowserRow> rows_;
  ListState state_ = ListState::Empty;
  Text reason_;
  bool stale_ = false;  // rows_ are of the reading before the present one

  // Shared with the reading thread.
  std::mutex mutex_;
  std::condition_variable wake_;
  std::atomic<std::uint64_t> generation_{0};
  std::optional<Request> request_;
  bool stop_ = false;
  std::thread thread_;  // started by the first reading
};

}  // namespace qarn::gui
