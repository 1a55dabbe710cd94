// Reads the folder list's rows on a thread of its own, so that a folder of a
// hundred thousand files leaves the window answering. The rows come over in
// batches: the reader posts a message to the list's window when rows are
// waiting, and the window takes them. A newer reading cancels the one before
// it: once it has started, no row of an older one is handed over.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "folder_rows.h"

namespace qarn::win32 {

class FolderReader {
 public:
  FolderReader() = default;
  /// Cancels the reading and waits for the thread to end.
  ~FolderReader();
  FolderReader(const FolderReader&) = delete;
  FolderReader& operator=(const FolderReader&) = delete;

  /// The window told of waiting rows by `message`.
  void SetWindow(HWND window, UINT message);

  /// Reads a folder (through the shell when `path` is empty), cancelling
  /// any reading under way.
  void Start(Pidl folder, std::wstring path, std::wstring mask);

  struct Batch {
    std::vector<ListRow> rows;
    bool done = false;  // the folder has been read to its end
  };
  /// Up to `most` of the rows waiting; when more wait, another message
  /// follows, so that the window answers between batches.
  Batch Take(std::size_t most);

 private:
  struct Request {
    std::uint64_t generation = 0;
    Pidl folder;
    std::wstring path;
    std::wstring mask;
  };

  void Run();
  void Read(const Request& request);
  /// Hands `rows` over unless a newer reading has started; empties them.
  void Hand(std::uint64_t generation, std::vector<ListRow>& rows, bool done);

  HWND window_ = nullptr;
  UINT message_ = 0;
  std::mutex mutex_;
  std::condition_variable wake_;
  // Changed under the mutex, read without it by the reading thread to stop
  // early.
  std::atomic<std::uint64_t> generation_{0};
  std::optional<Request> request_;
  std::vector<ListRow> pending_;
  bool done_ = false;
  bool posted_ = false;  // a message is on its way and no Take has followed
  bool stop_ = false;
  std::thread thread_;  // started by the first reading
};

}  // namespace qarn::win32
