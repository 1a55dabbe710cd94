#include "entry_moves.h"

#include <QDataStream>
#include <QFile>
#include <QIODevice>
#include <QMimeData>
#include <QUrl>

#include "entry_name.h"

namespace qarn::gui {

namespace {

const QString kEntriesMime = QStringLiteral("application/x-quarrin-entries");

QString ReasonOf(const OpResult& result) { return QString::fromLocal8Bit(result.message); }

Text ToText(const QByteArray& bytes) {
  return Text(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

}  // namespace

QByteArray JoinPath(const QByteArray& folder, const QByteArray& name) {
  if (folder.endsWith('/')) return folder + name;
  return folder + '/' + name;
}

QByteArray ParentOf(const QByteArray& path) {
  const qsizetype slash = path.lastIndexOf('/');
  if (slash <= 0) return QByteArrayLiteral("/");
  return path.left(slash);
}

QByteArray NameOf(const QByteArray& path) { return path.mid(path.lastIndexOf('/') + 1); }

QString ShownPath(const QByteArray& path) { return QFile::decodeName(path); }

QMimeData* MimeForEntries(const QList<QByteArray>& paths) {
  auto* mime = new QMimeData;
  QByteArray encoded;
  QDataStream stream(&encoded, QIODevice::WriteOnly);
  stream << paths;
  mime->setData(kEntriesMime, encoded);
  QList<QUrl> urls;
  for (const QByteArray& path : paths) urls.append(QUrl::fromLocalFile(ShownPath(path)));
  mime->setUrls(urls);
  return mime;
}

QList<QByteArray> EntriesFromMime(const QMimeData* mime) {
  QList<QByteArray> paths;
  if (mime == nullptr) return paths;
  if (mime->hasFormat(kEntriesMime)) {
    QDataStream stream(mime->data(kEntriesMime));
    stream >> paths;
    return paths;
  }
  for (const QUrl& url : mime->urls()) {
    if (url.isLocalFile()) paths.append(QFile::encodeName(url.toLocalFile()));
  }
  return paths;
}

QStringList EntryMimeTypes() { return {kEntriesMime, QStringLiteral("text/uri-list")}; }

DropOutcome MoveDroppedEntries(FileSystem& fileSystem, const QMimeData* data,
                               const QByteArray& folder) {
  const QList<QByteArray> paths = EntriesFromMime(data);
  DropOutcome outcome;
  outcome.failures = MoveEntriesInto(fileSystem, paths, folder);
  outcome.changed = {folder};
  for (const QByteArray& path : paths) {
    if (!outcome.changed.contains(ParentOf(path))) outcome.changed.append(ParentOf(path));
  }
  return outcome;
}

std::vector<MoveFailure> MoveEntriesInto(FileSystem& fileSystem, const QList<QByteArray>& paths,
                                         const QByteArray& folder) {
  std::vector<MoveFailure> failures;
  for (const QByteArray& path : paths) {
    if (ParentOf(path) == folder) continue;
    const OpResult moved =
        fileSystem.MoveEntry(ToText(path), ToText(JoinPath(folder, NameOf(path))));
    if (!moved.ok()) failures.push_back({path, ReasonOf(moved)});
  }
  return failures;
}

QString RenameEntry(FileSystem& fileSystem, const QByteArray& folder, const QByteArray& name,
                    const QByteArray& newName) {
  // The core's rule, which the Win32 window's renames follow too.
  if (const Text refusal = NameRefusal(ToText(newName)); !refusal.empty()) {
    return QString::fromStdString(refusal);
  }
  if (newName == name) return {};
  const OpResult renamed =
      fileSystem.MoveEntry(ToText(JoinPath(folder, name)), ToText(JoinPath(folder, newName)));
  return renamed.ok() ? QString() : ReasonOf(renamed);
}

QString MoveFailuresText(const std::vector<MoveFailure>& failures) {
  return failures.size() == 1 ? QStringLiteral("1 item could not be moved")
                              : QStringLiteral("%1 items could not be moved").arg(failures.size());
}

QString MoveFailuresDetails(const std::vector<MoveFailure>& failures) {
  QStringList lines;
  for (const MoveFailure& failure : failures) {
    lines.append(ShownPath(failure.path) + QStringLiteral(": ") + failure.reason);
  }
  return lines.join(QLatin1Char('\n'));
}

}  // namespace qarn::gui
