#include "folder_watch.h"

#include <QFile>

namespace qarn::gui {

namespace {

// A folder that keeps changing is still read again now and then.
constexpr int kQuietMs = 250;
constexpr qint64 kLongestWaitMs = 2000;

}  // namespace

FolderWatch::FolderWatch(QObject* parent) : QObject(parent) {
  quiet_.setSingleShot(true);
  quiet_.setInterval(kQuietMs);
  connect(&quiet_, &QTimer::timeout, this, &FolderWatch::Report);
  connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, &FolderWatch::Noticed);
}

void FolderWatch::Watch(const QByteArray& folder) {
  folder_ = folder;
  Forget();
  if (!paused_) Resume();
}

void FolderWatch::SetPaused(bool paused) {
  if (paused == paused_) return;
  paused_ = paused;
  if (paused_) {
    Forget();
    if (!watcher_.directories().isEmpty()) watcher_.removePaths(watcher_.directories());
  } else {
    Resume();
    Noticed();
  }
}

void FolderWatch::Forget() {
  quiet_.stop();
  sinceFirst_.invalidate();
}

void FolderWatch::Resume() {
  if (!watcher_.directories().isEmpty()) watcher_.removePaths(watcher_.directories());
  // A folder that cannot be watched (unreadable, or too many watches taken)
  // is still read when shown and on F5.
  if (!folder_.isEmpty()) watcher_.addPath(QFile::decodeName(folder_));
}

void FolderWatch::Noticed() {
  if (paused_) return;
  if (!sinceFirst_.isValid()) sinceFirst_.start();
  if (sinceFirst_.elapsed() >= kLongestWaitMs) {
    Report();
  } else {
    quiet_.start();
  }
}

void FolderWatch::Report() {
  Forget();
  // A removed folder drops out of the watcher; a folder made again under the
  // same name is watched anew.
  if (!folder_.isEmpty() && watcher_.directories().isEmpty()) Resume();
  emit changed();
}

}  // namespace qarn::gui
