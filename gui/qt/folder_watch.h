// Tells when the folder the list shows changes on disk (files that arrive in
// a Downloads folder, a folder removed by another program). Changes are
// gathered: a burst of thousands brings one report, once the folder has been
// quiet for a moment or a longest wait has passed.
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>

namespace qarn::gui {

class FolderWatch : public QObject {
  Q_OBJECT

 public:
  explicit FolderWatch(QObject* parent = nullptr);

  /// Watches `folder` in place of the folder watched before.
  void Watch(const QByteArray& folder);

  /// While paused nothing is watched, so a run of the window's own costs
  /// nothing here; on resuming, one change is reported, as the folder may
  /// have changed meanwhile.
  void SetPaused(bool paused);

  /// Forgets the changes not yet reported: the folder has just been read.
  void Forget();

 signals:
  void changed();

 private:
  void Noticed();
  void Report();
  void Resume();

  QFileSystemWatcher watcher_;
  QTimer quiet_;
  QElapsedTimer sinceFirst_;  // of the changes not yet reported
  QByteArray folder_;
  bool paused_ = false;
};

}  // namespace qarn::gui
