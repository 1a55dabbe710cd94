// Renaming and moving entries for the folder tree and the folder list (in
// place editing and drag and drop). Paths are the exact bytes of the file
// system; nothing is ever replaced.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <vector>

#include "file_system.h"

class QMimeData;

namespace qarn::gui {

/// `folder` and `name` joined by one "/", also when `folder` is the root "/".
QByteArray JoinPath(const QByteArray& folder, const QByteArray& name);

/// The folder that holds `path` ("/" for an entry of the root), and its name.
QByteArray ParentOf(const QByteArray& path);
QByteArray NameOf(const QByteArray& path);

/// A path as text for people; bytes that are not UTF-8 show as U+FFFD.
QString ShownPath(const QByteArray& path);

/// Drag data for entries: their exact paths for drops inside the program,
/// and file URLs for other programs.
QMimeData* MimeForEntries(const QList<QByteArray>& paths);

/// The paths carried by drag data (ours, or file URLs from another program).
QList<QByteArray> EntriesFromMime(const QMimeData* mime);

/// The MIME types that MimeForEntries writes and EntriesFromMime reads.
QStringList EntryMimeTypes();

struct MoveFailure {
  QByteArray path;
  QString reason;  // the system's own words
};

/// Moves each entry into `folder` under its own name; an entry already there
/// is left alone. The answer lists the entries that could not move.
std::vector<MoveFailure> MoveEntriesInto(FileSystem& fileSystem, const QList<QByteArray>& paths,
                                         const QByteArray& folder);

/// What a drop of entries onto `folder` did: the folders whose contents
/// changed (the target and every folder an entry came from) and the entries
/// that could not move.
struct DropOutcome {
  QList<QByteArray> changed;
  std::vector<MoveFailure> failures;
};

/// Moves the entries that drag data carries into `folder`.
DropOutcome MoveDroppedEntries(FileSystem& fileSystem, const QMimeData* data,
                               const QByteArray& folder);

/// Gives the entry `name` of `folder` the name `newName`. Empty when done,
/// else the reason.
QString RenameEntry(FileSystem& fileSystem, const QByteArray& folder, const QByteArray& name,
                    const QByteArray& newName);

/// A report of failed moves for a message box: the text and one line per entry.
QString MoveFailuresText(const std::vector<MoveFailure>& failures);
QString MoveFailuresDetails(const std::vector<MoveFailure>& failures);

}  // namespace qarn::gui
