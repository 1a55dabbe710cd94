// The folder QarnG is started on: the first command-line argument, as a file
// manager's "Quarrin..." entry or a person at a shell passes it.
#pragma once

#include <QByteArray>

namespace qarn::gui {

/// The argument as an absolute path: a relative one is taken from
/// `currentFolder`; an empty one stays empty. Not yet cleaned, so that the existence test walks the
/// path as the system would.
QByteArray AbsoluteArgument(const QByteArray& argument, const QByteArray& currentFolder);

/// The path the folder tree can find: "." parts and empty parts dropped, a
/// ".." taking away the part before it (never above "/"). "/" stays "/".
QByteArray CleanFolderPath(const QByteArray& absolutePath);

/// Whether the path counts as an existing folder: it leads to a folder
/// (through links too), or it cannot be looked at for a reason other than
/// that it is not there (no permission, for one). The tree then decides
/// whether it can show it.
bool NamesExistingFolder(const QByteArray& path);

}  // namespace qarn::gui
