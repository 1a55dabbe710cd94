/*
 * Reads one folder on a worker thread and builds its sorted rows on the caller's thread. Start
 * posts a Request under a new generation number, Run picks it up, Read lists and filters the
 * entries, and Hand sorts each batch and passes it to notify_; the view then gives it to Accept,
 * which merges it into rows_. Raising generation_ is the whole of cancelling: the listing stops at
 * its next entry, Hand drops its rows and Accept refuses batches already on their way. mutex_
 * guards request_ and stop_, while rows_, order_ and the state belong to the view's thread and
 * need no lock.
 */
#include "folder_browser.h"

#include <algorithm>
#include <chrono>
#include <iterator>
#include <utility>

#include "entry_name.h"
#include "folded_text.h"
#include "window_texts.h"

namespace qarn::gui {
namespace {

// A batch goes over when it is this large, or this old: the first rows show
// at once, and a large folder costs the view's thread a few dozen merges.
// The first is small, so that a large folder shows its first screenfuls
// without waiting for thousands of rows.
constexpr std::size_t kFirstBatchRows = 256;
constexpr std::size_t kBatchRows = 4096;
constexpr std::chrono::milliseconds kBatchAge{100};

// Needs only operator<, so it serves numbers, pairs, texts and folded keys alike; vectors compare
// element by element, a prefix before the longer one.
template <typename T>
int Compare(const T& a, const T& b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

// Gives "JPG" for "a.JPG" and nothing for "notes" or "a.". The view points into row.name, so the
// row must outlive it.
TextView ExtensionOf(const BrowserRow& row) {
  if (row.isFolder) return {};
  const std::size_t dot = row.name.rfind(QARN_T('.'));
  return dot == Text::npos ? TextView() : TextView(row.name).substr(dot + 1);
}

// With an extension missing on either side, false sorts before true, so files without one come
// first; two without one tie and fall to the name. The buffers are thread_local because the
// reading thread sorts in Hand while the view's thread sorts in Accept and SetOrder.
int CompareTypes(const BrowserRow& a, const BrowserRow& b) {
  const TextView x = ExtensionOf(a);
  const TextView y = ExtensionOf(b);
  if (x.empty() || y.empty()) return Compare(!x.empty(), !y.empty());
  thread_local std::vector<std::uint32_t> foldedX, foldedY;
  FoldedCharacters(x, foldedX);
  FoldedCharacters(y, foldedY);
  return Compare(foldedX, foldedY);
}

}  // namespace

BrowserRow RowFromEntry(const FolderEntry& entry) {
  BrowserRow row;
  row.name = Text(entry.name);
  row.isFolder = entry.isDirectory;
  row.compressed = entry.compressed;
  row.size = entry.size;
  row.modified = entry.modified;
  FoldedCharacters(row.name, row.sortKey);
  return row;
}

// "B.txt" and "b.txt" have equal keys, so the code units decide and "B.txt" comes first. Zero is
// left for rows of the same kind and name.
int CompareNames(const BrowserRow& a, const BrowserRow& b) {
  if (a.isFolder != b.isFolder) return a.isFolder ? -1 : 1;
  if (const int byKey = Compare(a.sortKey, b.sortKey); byKey != 0) return byKey;
  return Compare(a.name, b.name);
}

// The folder test returns before `ascending` is looked at, which keeps folders on top in both
// directions. Descending turns the name tie-break round as well. Equal rows give false either way,
// as the sorts and upper_bound require.
bool RowOrder::operator()(const BrowserRow& a, const BrowserRow& b) const {
  if (a.isFolder != b.isFolder) return a.isFolder;
  int order = 0;
  switch (column) {
    case SortColumn::Size:
      order = Compare(a.size, b.size);
      break;
    case SortColumn::Type:
      order = CompareTypes(a, b);
      break;
    case SortColumn::Modified:
      order = Compare(std::pair(a.modified.seconds, a.modified.nanoseconds),
                      std::pair(b.modified.seconds, b.modified.nanoseconds));
      break;
    case SortColumn::Name:
      break;
  }
  if (order == 0) order = CompareNames(a, b);
  return ascending ? order < 0 : order > 0;
}

Text ListStateText(ListState state, const Text& reason) {
  switch (state) {
    case ListState::Unreadable:
      return AsciiText("This folder cannot be read: ") + reason;
    case ListState::Gone:
      return AsciiText("This folder is not there any more.");
    default:
      return {};
  }
}

Text JoinPath(const Text& folder, TextView name) {
  Text path = folder;
  if (!path.empty() && path.back() != kSeparator) path += kSeparator;
  return path.append(name);
}

namespace {

// The system's reason as the end of a sentence of ours.
Text FailureText(const TChar* what, TextView name, const OpResult& result) {
  return window::StandardErrorText(Text(what) + Text(name) + QARN_T(": ") + result.message);
}

TextView NameOf(const Text& path) {
  const std::size_t separator = path.find_last_of(kSeparator);
  return separator == Text::npos ? TextView(path) : TextView(path).substr(separator + 1);
}

}  // namespace

Text MoveFailureText(const Text& from, const OpResult& result) {
  return FailureText(QARN_T("Can't move "), NameOf(from), result);
}

// The refusal is checked before any path is built from newName. The comparison with the old name
// is exact, so a change of letter case alone does reach the file system.
Text RenameEntry(FileSystem& fileSystem, const Text& folder, const Text& name,
                 const Text& newName) {
  if (Text refusal = NameRefusal(newName); !refusal.empty()) return refusal;
  if (newName == name) return {};
  const OpResult moved = fileSystem.MoveEntry(JoinPath(folder, name), JoinPath(folder, newName));
  return moved.ok() ? Text() : FailureText(QARN_T("Can't rename "), name, moved);
}

FolderBrowser::FolderBrowser(FileSystem& fileSystem, Notify notify)
    : fileSystem_(fileSystem), notify_(std::move(notify)) {}

FolderBrowser::~FolderBrowser() {
  {
    // stop_ ends a waiting thread, the new generation one that is in the middle of a listing. The
    // join must come before the members go, since the thread uses them until it ends.
    const std::lock_guard lock(mutex_);
    stop_ = true;
    ++generation_;
  }
  wake_.notify_one();
  if (thread_.joinable()) thread_.join();
}

void FolderBrowser::Open(const Text& folder) {
  folder_ = folder;
  Start(false);
}

void FolderBrowser::Close() {
  {
    // Drops a request the thread has not taken yet; the new generation cancels one it has.
    const std::lock_guard lock(mutex_);
    ++generation_;
    request_.reset();
  }
  folder_.clear();
  rows_.clear();
  state_ = ListState::Empty;
  reason_.clear();
  stale_ = false;
}

void FolderBrowser::Reload() {
  if (!folder_.empty()) Start(true);
}

void FolderBrowser::SetMask(const Text& mask) { mask_ = mask; }

void FolderBrowser::SetOrder(RowOrder order) {
  order_ = order;
  std::stable_sort(rows_.begin(), rows_.end(), order_);
}

// request_ holds one request at most, so of several quick calls only the latest is read if the
// thread was busy. Mask and order are copied in, so later changes to the members do not touch a
// reading under way.
void FolderBrowser::Start(bool keepRows) {
  {
    const std::lock_guard lock(mutex_);
    request_ = Request{++generation_, folder_, mask_, order_};
  }
  // The thread starts once and then serves every later request. The notification may come before
  // it waits; nothing is lost, because Run's wait checks request_ first.
  if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
  wake_.notify_one();
  state_ = ListState::Reading;
  reason_.clear();
  stale_ = keepRows;
  if (!keepRows) rows_.clear();
}

void FolderBrowser::Run() {
  for (;;) {
    Request request;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stop_ || request_.has_value(); });
      if (stop_) return;
      // Taken out and cleared under the lock, so that it is read once; the reading itself runs
      // unlocked and a newer request can be posted meanwhile.
      request = std::move(*request_);
      request_.reset();
    }
    Read(request);
  }
}

void FolderBrowser::Read(const Request& request) {
  const Mask mask(request.mask);
  std::vector<BrowserRow> batch;
  auto handed = std::chrono::steady_clock::now();
  bool first = true;
  const OpResult listed =
      fileSystem_.ListFolder(request.folder, ListScope::Everything, [&](const FolderEntry& entry) {
        // Returning false ends the listing; a file the mask leaves out returns true to go on.
        if (generation_ != request.generation) return false;
        if (!entry.isDirectory && !mask.Matches(entry.name)) return true;
        batch.push_back(RowFromEntry(entry));
        // 10,000 matching entries listed faster than the age limit go over as 256, 4096, 4096 and
        // a last 1552.
        if (batch.size() >= (first ? kFirstBatchRows : kBatchRows) ||
            std::chrono::steady_clock::now() - handed >= kBatchAge) {
          first = false;
          Hand(request, batch, false, {});
          handed = std::chrono::steady_clock::now();
        }
        return true;
      });
  // Sent even with no rows left, because only the last batch takes the list out of the Reading
  // state.
  Hand(request, batch, true, listed);
}

void FolderBrowser::Hand(const Request& request, std::vector<BrowserRow>& rows, bool last,
                         OpResult result) {
  if (generation_ != request.generation) {
    rows.clear();
    return;
  }
  auto batch = std::make_shared<Batch>();
  batch->generation = request.generation;
  batch->rows = std::move(rows);
  rows.clear();
  // Sorted here, so that the view's thread only merges.
  std::stable_sort(batch->rows.begin(), batch->rows.end(), request.order);
  batch->order = request.order;
  batch->last = last;
  batch->result = std::move(result);
  notify_(std::move(batch));
}

bool FolderBrowser::Accept(Batch& batch) {
  // Hand's check can pass just before a newer request raises the number, so this one decides.
  if (batch.generation != generation_) return false;
  // The first batch of a reload clears the old rows even if it is empty, as for a folder that has
  // gone.
  if (stale_) {
    stale_ = false;
    rows_.clear();
  }
  std::vector<BrowserRow> more = std::move(batch.rows);
  const bool sameOrder =
      batch.order.column == order_.column && batch.order.ascending == order_.ascending;
  // SetOrder may have been called after the request was made; the merge below needs both sides in
  // order_.
  if (!sameOrder) std::stable_sort(more.begin(), more.end(), order_);
  // Each new row's place among the old ones is found by halving, and the
  // rows are moved from the back: comparisons grow with the new rows only,
  // not with the whole list as a merge's do.
  std::size_t unplaced = rows_.size();
  // Old a, c, e and new b, d: d belongs at 2, so e moves to slot 4 and d goes to 3; b belongs at
  // 1, so c moves to 2 and b goes to 1; a stays. `write` stays ahead of `unplaced` by the number
  // of new rows still to place, so no unmoved row is overwritten.
  rows_.resize(rows_.size() + more.size());
  std::size_t write = rows_.size();
  for (std::size_t index = more.size(); index-- > 0;) {
    const auto place = static_cast<std::size_t>(
        std::upper_bound(rows_.begin(), rows_.begin() + static_cast<std::ptrdiff_t>(unplaced),
                         more[index], order_) -
        rows_.begin());
    while (unplaced > place) rows_[--write] = std::move(rows_[--unplaced]);
    rows_[--write] = std::move(more[index]);
  }
  if (batch.last) {
    if (batch.result.ok()) {
      state_ = ListState::Read;
    } else {
      state_ = batch.result.status == Status::NotFound ? ListState::Gone : ListState::Unreadable;
      reason_ = batch.result.message;
    }
  }
  return true;
}

Text FolderBrowser::Rename(std::size_t row, const Text& newName) {
  if (row >= rows_.size()) return {};
  BrowserRow& entry = rows_[row];
  if (Text failure = RenameEntry(fileSystem_, folder_, entry.name, newName); !failure.empty()) {
    return failure;
  }
  entry.name = newName;
  // The key must follow the name, or later sorts would use the old one.
  FoldedCharacters(entry.name, entry.sortKey);
  return {};
}

FolderBrowser::DropOutcome FolderBrowser::MoveInto(const std::vector<Text>& paths,
                                                   const Text& folder) {
  DropOutcome outcome;
  for (const Text& path : paths) {
    const std::size_t separator = path.find_last_of(kSeparator);
    const TextView name =
        separator == Text::npos ? TextView(path) : TextView(path).substr(separator + 1);
    // An entry whose parent is `folder` itself is skipped, since its target would be its own path.
    if (separator != Text::npos && TextView(path).substr(0, separator) == TextView(folder)) {
      continue;
    }
    const OpResult moved = fileSystem_.MoveEntry(path, JoinPath(folder, name));
    if (moved.ok()) {
      outcome.moved = true;
    } else {
      outcome.failures.push_back(MoveFailureText(path, moved));
    }
  }
  // One reload after the loop covers all the moves; a failed one does not stop the rest.
  if (outcome.moved && !folder_.empty()) Reload();
  return outcome;
}

}  // namespace qarn::gui
