#include "folder_reader.h"

#include <algorithm>
#include <iterator>

#include "win32_ui.h"

namespace qarn::win32 {
namespace {

// A batch goes over when it is this large, or this old: the first rows show
// at once, and a large folder costs the window a few dozen merges.
constexpr std::size_t kBatchRows = 4096;
constexpr ULONGLONG kBatchMilliseconds = 100;

}  // namespace

FolderReader::~FolderReader() {
  {
    const std::lock_guard lock(mutex_);
    stop_ = true;
    ++generation_;
  }
  wake_.notify_one();
  if (thread_.joinable()) thread_.join();
}

void FolderReader::SetWindow(HWND window, UINT message) {
  const std::lock_guard lock(mutex_);
  window_ = window;
  message_ = message;
}

void FolderReader::Start(Pidl folder, std::wstring path, std::wstring mask) {
  {
    const std::lock_guard lock(mutex_);
    request_ = Request{++generation_, std::move(folder), std::move(path), std::move(mask)};
    pending_.clear();
    done_ = false;
  }
  if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
  wake_.notify_one();
}

FolderReader::Batch FolderReader::Take(std::size_t most) {
  const std::lock_guard lock(mutex_);
  Batch batch;
  // From the end: the rows are sorted by the window anyway.
  const std::size_t count = std::min(most, pending_.size());
  const auto first = pending_.end() - static_cast<std::ptrdiff_t>(count);
  batch.rows.assign(std::make_move_iterator(first), std::make_move_iterator(pending_.end()));
  pending_.erase(first, pending_.end());
  batch.done = done_ && pending_.empty();
  posted_ = !pending_.empty() && PostMessageW(window_, message_, 0, 0) != FALSE;
  return batch;
}

void FolderReader::Run() {
  const ComApartment com;  // the shell's folders are COM objects
  for (;;) {
    Request request;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stop_ || request_.has_value(); });
      if (stop_) return;
      request = std::move(*request_);
      request_.reset();
    }
    Read(request);
  }
}

void FolderReader::Read(const Request& request) {
  std::vector<ListRow> batch;
  ULONGLONG handed = GetTickCount64();
  const RowVisitor take = [&](ListRow row) {
    if (generation_ != request.generation) return false;
    batch.push_back(std::move(row));
    if (batch.size() >= kBatchRows || GetTickCount64() - handed >= kBatchMilliseconds) {
      Hand(request.generation, batch, false);
      handed = GetTickCount64();
    }
    return true;
  };
  if (request.path.empty()) {
    ReadShellFolder(request.folder.get(), request.mask, take);
  } else {
    ReadFileSystemFolder(request.path, request.mask, take);
  }
  Hand(request.generation, batch, true);
}

void FolderReader::Hand(std::uint64_t generation, std::vector<ListRow>& rows, bool done) {
  const std::lock_guard lock(mutex_);
  if (generation == generation_) {
    if (pending_.empty()) {
      pending_ = std::move(rows);
    } else {
      pending_.insert(pending_.end(), std::make_move_iterator(rows.begin()),
                      std::make_move_iterator(rows.end()));
    }
    done_ = done;
    if (!posted_) posted_ = PostMessageW(window_, message_, 0, 0) != FALSE;
  }
  rows.clear();
}

}  // namespace qarn::win32
