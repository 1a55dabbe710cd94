/*
 * Lists a folder on a worker thread and hands its entries to the context's thread through queued
 * calls. Start ends the earlier read and runs Read on a new thread; Read converts each entry,
 * posts batches as they fall due, then sorts indexes over all entries and posts the last batch
 * with that order. A generation number ties each batch to its read: Start and Stop raise it, so a
 * batch still queued from an abandoned read is dropped on arrival. No lock guards the thread
 * object, so Start and Stop belong on one thread.
 */
#include "folder_loader.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMetaObject>
#include <QObject>
#include <algorithm>
#include <memory>

namespace qarn::gui {

namespace {

// The first batch is small so the list shows something at once; later ones
// go out at this interval, so the window's thread gets few, large batches.
constexpr std::size_t kFirstBatch = 256;
constexpr qint64 kBatchIntervalMs = 250;

ListedEntry Shown(const FolderEntry& entry) {
  ListedEntry shown;
  shown.name = QByteArray(entry.name.data(), static_cast<qsizetype>(entry.name.size()));
  shown.shownName = QFile::decodeName(shown.name);
  shown.sortKey = shown.shownName.toCaseFolded();
  shown.isFolder = entry.isDirectory;
  shown.compressed = entry.compressed;
  shown.size = static_cast<qint64>(entry.size);
  // Whole milliseconds, the rest cut off: 5 s and 250,900,000 ns give 5250.
  shown.modified = entry.modified.seconds * 1000 + entry.modified.nanoseconds / 1000000;
  return shown;
}

}  // namespace

int CompareNames(const ListedEntry& a, const ListedEntry& b) {
  if (a.isFolder != b.isFolder) return a.isFolder ? -1 : 1;
  const int byKey = QString::compare(a.sortKey, b.sortKey);
  if (byKey != 0) return byKey;
  // Keys that differ only by case are equal here, so the bytes decide: "README" comes before
  // "readme", and 0 is left for equal names of the same kind.
  return a.name < b.name ? -1 : (b.name < a.name ? 1 : 0);
}

FolderLoader::FolderLoader(FileSystem& fileSystem, QObject* context, Deliver deliver)
    : fileSystem_(fileSystem), context_(context), deliver_(std::move(deliver)) {}

FolderLoader::~FolderLoader() { Stop(); }

void FolderLoader::Start(const QByteArray& folder) {
  Stop();
  const std::uint64_t generation = ++generation_;
  // The folder's name is captured by value, as the thread outlives this call.
  thread_ = std::jthread(
      [this, folder, generation](const std::stop_token& stop) { Read(stop, folder, generation); });
}

void FolderLoader::Stop() {
  // Raised before the join, so batches already queued are refused; the join then waits until Read
  // notices the request at its next entry or sort step.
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
  bool firstSent = false;
  QElapsedTimer sinceSent;
  sinceSent.start();
  const OpResult listed =
      fileSystem_.ListFolder(Text(folder.constData(), static_cast<std::size_t>(folder.size())),
                             ListScope::Everything, [&](const FolderEntry& entry) {
                               if (stop.stop_requested()) return false;
                               batch.push_back(Shown(entry));
                               all.push_back(batch.back());
                               // The first batch goes by count, later ones by time alone. A folder
                               // of 100 entries never falls due here and arrives whole as the last
                               // batch.
                               const bool due = firstSent ? sinceSent.elapsed() >= kBatchIntervalMs
                                                          : batch.size() >= kFirstBatch;
                               if (due) {
                                 Post(std::move(batch), false, {}, {}, generation);
                                 // A moved-from vector has no promised content; clearing makes it
                                 // surely empty.
                                 batch.clear();
                                 firstSent = true;
                                 sinceSent.restart();
                               }
                               return true;
                             });
  if (stop.stop_requested()) return;
  std::vector<int> byName(all.size());
  for (std::size_t i = 0; i < all.size(); ++i) byName[i] = static_cast<int>(i);
  const bool sorted = SortUnlessStopped(
      byName,
      [&all](int a, int b) {
        return CompareNames(all[static_cast<std::size_t>(a)], all[static_cast<std::size_t>(b)]) < 0;
      },
      stop);
  if (!sorted) return;
  // The message names the folder by its bytes; shown as names are.
  const QString failure =
      listed.ok() ? QString()
                  : QFile::decodeName(QByteArray(listed.message.data(),
                                                 static_cast<qsizetype>(listed.message.size())));
  // Sent even with an empty batch, since it also carries the end of the folder, the order and the
  // failure.
  Post(std::move(batch), true, std::move(byName), failure, generation);
}

void FolderLoader::Post(std::vector<ListedEntry> batch, bool last, std::vector<int> byName,
                        QString failure, std::uint64_t generation) {
  // The closure's captures are const when it runs; through the shared pointers the vectors can
  // still be moved out instead of copied.
  auto shared = std::make_shared<std::vector<ListedEntry>>(std::move(batch));
  auto order = std::make_shared<std::vector<int>>(std::move(byName));
  // The loader lives inside its context, and events posted to a context that
  // has gone are dropped, so `this` is alive whenever the call runs.
  QMetaObject::invokeMethod(
      context_,
      [this, shared, order, last, failure = std::move(failure), generation] {
        if (generation == generation_) {
          deliver_(std::move(*shared), last, std::move(*order), failure);
        }
      },
      Qt::QueuedConnection);
}

}  // namespace qarn::gui
