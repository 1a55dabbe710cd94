// Helpers for the window's tests: message boxes and file dialogs answered by
// the test, and small folders on disk.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QList>
#include <QStringList>
#include <QTemporaryDir>
#include <filesystem>
#include <optional>

#include "file_dialog.h"
#include "message_box.h"

namespace qarn::gui::testing {

/// How long a test waits for an event before it calls the wait hung. Only a
/// guard: a test passes as soon as the event comes, and a machine busy with
/// other builds must never turn a slow event into a failure.
constexpr int kPatienceMs = 120000;

/// Answers every message box while it lives, with the queued answers first,
/// else OK, Close or No (what dismissing the box gives), and keeps each box.
class BoxRecorder {
 public:
  BoxRecorder() {
    MessageBoxes::SetHandler([this](const BoxContent& box) {
      shown.append(box);
      if (!answers.isEmpty()) return answers.takeFirst();
      if (box.buttons.testFlag(QMessageBox::Ok)) return QMessageBox::Ok;
      if (box.buttons.testFlag(QMessageBox::Close)) return QMessageBox::Close;
      return QMessageBox::No;
    });
  }
  ~BoxRecorder() { MessageBoxes::SetHandler({}); }
  BoxRecorder(const BoxRecorder&) = delete;
  BoxRecorder& operator=(const BoxRecorder&) = delete;

  QStringList Texts() const {
    QStringList texts;
    for (const BoxContent& box : shown) texts.append(box.text);
    return texts;
  }

  QList<BoxContent> shown;
  QList<QMessageBox::StandardButton> answers;
};

/// Answers every file dialog while it lives, with the queued answers first
/// (a path, or nothing for Cancel), else Cancel, and keeps what each dialog
/// was opened with.
class DialogRecorder {
 public:
  DialogRecorder() {
    FileDialog::SetHandler([this](const FileDialog::Settings& dialog) {
      shown.append(dialog);
      return answers.isEmpty() ? std::nullopt : answers.takeFirst();
    });
  }
  ~DialogRecorder() { FileDialog::SetHandler({}); }
  DialogRecorder(const DialogRecorder&) = delete;
  DialogRecorder& operator=(const DialogRecorder&) = delete;

  QList<FileDialog::Settings> shown;
  QList<std::optional<QString>> answers;
};

/// A temporary folder with helpers that take names relative to it.
class Folder {
 public:
  Folder() {
    Q_ASSERT(dir_.isValid());
    dir_.setAutoRemove(false);
  }
  ~Folder() {
    // By bytes, so names that are not UTF-8 go too.
    std::error_code ignored;
    std::filesystem::remove_all(Bytes().toStdString(), ignored);
  }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;

  QString Path() const { return dir_.path(); }
  QByteArray Bytes() const { return QFile::encodeName(dir_.path()); }
  QByteArray Bytes(const QByteArray& relative) const { return Bytes() + '/' + relative; }

  /// Writes a file whose content is its name; `daysOld` sets its time back.
  void Write(const QByteArray& relative, int daysOld = 0) const {
    // By bytes: a name that is not UTF-8 would not survive a QString.
    const int fd = open(Bytes(relative).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || write(fd, relative.constData(), static_cast<size_t>(relative.size())) < 0) {
      qFatal("cannot write %s", relative.constData());
    }
    close(fd);
    if (daysOld > 0) {
      const time_t when = time(nullptr) - static_cast<time_t>(daysOld) * 86400;
      const timespec times[2] = {{when, 0}, {when, 0}};
      utimensat(AT_FDCWD, Bytes(relative).constData(), times, 0);
    }
  }

  /// Writes a file with the given content.
  void WriteBytes(const QByteArray& relative, const QByteArray& content) const {
    QFile file(QFile::decodeName(Bytes(relative)));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(content) != content.size()) {
      qFatal("cannot write %s", relative.constData());
    }
  }

  void MakeFolder(const QByteArray& relative) const {
    if (mkdir(Bytes(relative).constData(), 0755) != 0)
      qFatal("cannot make %s", relative.constData());
  }

  void Link(const QByteArray& target, const QByteArray& relative) const {
    if (symlink(target.constData(), Bytes(relative).constData()) != 0) qFatal("cannot link");
  }

  bool Exists(const QByteArray& relative) const {
    struct stat st;
    return lstat(Bytes(relative).constData(), &st) == 0;
  }

  /// Content of a file, or "<missing>".
  QByteArray Read(const QByteArray& relative) const {
    const int fd = open(Bytes(relative).constData(), O_RDONLY);
    if (fd < 0) return QByteArrayLiteral("<missing>");
    QByteArray content(4096, '\0');
    const ssize_t got = read(fd, content.data(), static_cast<size_t>(content.size()));
    close(fd);
    content.resize(got < 0 ? 0 : got);
    return content;
  }

 private:
  QTemporaryDir dir_;
};

}  // namespace qarn::gui::testing
