// Reads a folder's entries on a thread of its own and hands them to the
// window's thread in batches, so that a folder of 100,000 files never holds up
// the window.
#pragma once

#include <QByteArray>
#include <QString>
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <stop_token>
#include <thread>
#include <vector>

#include "file_system.h"

class QObject;

namespace qarn::gui {

/// One entry of a folder as the folder list shows it.
struct ListedEntry {
  QByteArray name;        // exact bytes
  QString shownName;      // for people
  QString sortKey;        // shownName case-folded, made here rather than at every comparison
  bool isFolder = false;  // a folder, or a link to one
  bool compressed = false;
  qint64 size = 0;
  qint64 modified = 0;  // milliseconds since the epoch
};

/// The list's order by name: folders first, then letter case ignored, then
/// by the bytes; negative, zero or positive.
int CompareNames(const ListedEntry& a, const ListedEntry& b);

/// Sorts `items` in runs, then merges the runs pairwise, looking at `stop`
/// between the steps: a whole sort of 100,000 names takes long enough to hold
/// up the window's closing, which waits for the loader's thread. False when
/// stopped, the order then unfinished.
template <typename Less>
bool SortUnlessStopped(std::vector<int>& items, Less less, const std::stop_token& stop) {
  constexpr std::size_t kRun = 4096;
  const std::size_t count = items.size();
  for (std::size_t begin = 0; begin < count; begin += kRun) {
    if (stop.stop_requested()) return false;
    std::sort(items.begin() + static_cast<std::ptrdiff_t>(begin),
              items.begin() + static_cast<std::ptrdiff_t>(std::min(begin + kRun, count)), less);
  }
  for (std::size_t width = kRun; width < count; width *= 2) {
    for (std::size_t low = 0; low + width < count; low += 2 * width) {
      if (stop.stop_requested()) return false;
      const auto first = items.begin() + static_cast<std::ptrdiff_t>(low);
      std::inplace_merge(
          first, first + static_cast<std::ptrdiff_t>(width),
          items.begin() + static_cast<std::ptrdiff_t>(std::min(low + 2 * width, count)), less);
    }
  }
  return true;
}

class FolderLoader {
 public:
  /// `deliver` runs on the thread of `context` with each batch; `last` marks
  /// the final batch of a folder. With the last batch comes the order of all
  /// the folder's entries by CompareNames, as indexes in the order they were
  /// delivered, sorted on the loader's thread so that the window's thread
  /// need not, and, when the folder could not be read (to its end), the
  /// system's message; empty otherwise.
  using Deliver = std::function<void(std::vector<ListedEntry> batch, bool last,
                                     std::vector<int> byName, QString failure)>;

  FolderLoader(FileSystem& fileSystem, QObject* context, Deliver deliver);
  ~FolderLoader();
  FolderLoader(const FolderLoader&) = delete;
  FolderLoader& operator=(const FolderLoader&) = delete;

  /// Starts reading `folder`; a read still going on is abandoned and none of
  /// its batches is delivered any more.
  void Start(const QByteArray& folder);

  /// Abandons the current read.
  void Stop();

 private:
  void Read(const std::stop_token& stop, const QByteArray& folder, std::uint64_t generation);
  void Post(std::vector<ListedEntry> batch, bool last, std::vector<int> byName, QString failure,
            std::uint64_t generation);

  FileSystem& fileSystem_;
  QObject* context_;
  Deliver deliver_;
  std::atomic<std::uint64_t> generation_{0};
  std::jthread thread_;
};

}  // namespace qarn::gui
