#include "folder_loader.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QFile>
#include <QMetaObject>
#include <QObject>
#include <algorithm>
#include <cstring>
#include <memory>

namespace qarn::gui {

namespace {

// The first batch is small so the list shows something at once; later ones
// go out at this interval, so the window's thread gets few, large batches.
constexpr std::size_t kFirstBatch = 256;
constexpr qint64 kBatchIntervalMs = 250;

ListedEntry Examine(int folderFd, const char* name) {
  ListedEntry entry;
  entry.name = QByteArray(name);
  entry.shownName = QFile::decodeName(entry.name);
  entry.sortKey = entry.shownName.toCaseFolded();
  constexpr unsigned kWanted = STATX_TYPE | STATX_SIZE | STATX_MTIME;
  struct statx st;
  // A link shows what it points to; a link whose target is missing shows itself.
  if (statx(folderFd, name, 0, kWanted, &st) != 0 &&
      statx(folderFd, name, AT_SYMLINK_NOFOLLOW, kWanted, &st) != 0) {
    return entry;
  }
  entry.isFolder = S_ISDIR(st.stx_mode);
  entry.compressed = (st.stx_attributes & STATX_ATTR_COMPRESSED) != 0;
  entry.size = static_cast<qint64>(st.stx_size);
  entry.modified = static_cast<qint64>(st.stx_mtime.tv_sec) * 1000 + st.stx_mtime.tv_nsec / 1000000;
  return entry;
}

}  // namespace

int CompareNames(const ListedEntry& a, const ListedEntry& b) {
  if (a.isFolder != b.isFolder) return a.isFolder ? -1 : 1;
  const int byKey = QString::compare(a.sortKey, b.sortKey);
  if (byKey != 0) return byKey;
  // Reached when the folded names are equal: "README" goes before "readme" because R is the
  // smaller byte. Different names never tie, so the order is always the same.
  return a.name < b.name ? -1 : (b.name < a.name ? 1 : 0);
}

FolderLoader::FolderLoader(QObject* context, Deliver deliver)
    : context_(context), deliver_(std::move(deliver)) {}

FolderLoader::~FolderLoader() { Stop(); }

void FolderLoader::Start(const QByteArray& folder) {
  Stop();
  const std::uint64_t generation = ++generation_;
  thread_ = std::jthread(
      [this, folder, generation](const std::stop_token& stop) { Read(stop, folder, generation); });
}

void FolderLoader::Stop() {
  // Raised even when no thread is running, since a finished reading may still have calls in the
  // queue.
  ++generation_;
  if (thread_.joinable()) {
    thread_.request_stop();
    thread_.join();
  }
}

void FolderLoader::Read(const std::stop_token& stop, const QByteArray& folder,
                        std::uint64_t generation) {
  std::vector<ListedEntry> batch;
  std::vector<ListedEntry> all;  // shares its texts with the delivered entries
  const int fd = open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* dir = fd >= 0 ? fdopendir(fd) : nullptr;
  if (dir == nullptr) {
    if (fd >= 0) close(fd);
    Post({}, true, {}, generation);
    return;
  }
  bool firstSent = false;
  QElapsedTimer sinceSent;
  sinceSent.start();
  while (const dirent* item = readdir(dir)) {
    if (stop.stop_requested()) break;
    if (std::strcmp(item->d_name, ".") == 0 || std::strcmp(item->d_name, "..") == 0) continue;
    batch.push_back(Examine(dirfd(dir), item->d_name));
    all.push_back(batch.back());
    const bool due =
        firstSent ? sinceSent.elapsed() >= kBatchIntervalMs : batch.size() >= kFirstBatch;
    if (due) {
      Post(std::move(batch), false, {}, generation);
      batch.clear();
      firstSent = true;
      sinceSent.restart();
    }
  }
  closedir(dir);
  if (stop.stop_requested()) return;
  std::vector<int> byName(all.size());
  for (std::size_t i = 0; i < all.size(); ++i) byName[i] = static_cast<int>(i);
  std::sort(byName.begin(), byName.end(), [&all](int a, int b) {
    return CompareNames(all[static_cast<std::size_t>(a)], all[static_cast<std::size_t>(b)]) < 0;
  });
  Post(std::move(batch), true, std::move(byName), generation);
}

void FolderLoader::Post(std::vector<ListedEntry> batch, bool last, std::vector<int> byName,
                        std::uint64_t generation) {
  auto shared = std::make_shared<std::vector<ListedEntry>>(std::move(batch));
  auto order = std::make_shared<std::vector<int>>(std::move(byName));
  // The loader lives inside its context, and events posted to a context that
  // has gone are dropped, so `this` is alive whenever the call runs.
  QMetaObject::invokeMethod(
      context_,
      [this, shared, order, last, generation] {
        if (generation == generation_) deliver_(std::move(*shared), last, std::move(*order));
      },
      Qt::QueuedConnection);
}

}  // namespace qarn::gui
