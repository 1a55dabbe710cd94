#include "start_folder.h"

#include <sys/stat.h>

#include <QList>
#include <cerrno>

namespace qarn::gui {

QByteArray AbsoluteArgument(const QByteArray& argument, const QByteArray& currentFolder) {
  // An empty argument names nothing, not the current folder.
  if (argument.isEmpty() || argument.startsWith('/')) return argument;
  return currentFolder + '/' + argument;
}

QByteArray CleanFolderPath(const QByteArray& absolutePath) {
  QList<QByteArray> kept;
  for (const QByteArray& part : absolutePath.split('/')) {
    if (part.isEmpty() || part == ".") continue;
    if (part == "..") {
      if (!kept.isEmpty()) kept.removeLast();
      continue;
    }
    kept.append(part);
  }
  return '/' + kept.join('/');
}

bool NamesExistingFolder(const QByteArray& path) {
  struct stat st;
  if (stat(path.constData(), &st) == 0) return S_ISDIR(st.st_mode);
  // Only an answer that the path leads nowhere counts as missing: a path
  // that is not there, passes through a file, is too long or loops.
  return errno != ENOENT && errno != ENOTDIR && errno != ENAMETOOLONG && errno != ELOOP;
}

}  // namespace qarn::gui
