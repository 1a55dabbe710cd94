// The paths of one folder's entries on Windows. Win32 reads a path as DOS
// did: it drops trailing dots and blanks of each part ("notes." is "notes"),
// takes "CON", "aux" or "nul.txt" for devices and stops at 260 characters.
// A name the folder lists is none of that: it is handed to the system as it
// is, behind the long-path prefix (\\?\, or \\?\UNC\ on a share), which the
// system passes on unread. The subfolder a key names is read by Win32's own
// rules, so that a run creates the subfolder a user would create by typing
// its name, and never a folder "2024." or "con" that Explorer cannot open.
#pragma once

#include "text.h"

namespace qarn {

class LongPaths {
 public:
  /// `folder` as given, relative or not; it is made absolute once.
  explicit LongPaths(const Text& folder);

  /// A relative path whose last part is an entry's name, taken as it is;
  /// the parts before it name subfolders, read as Key reads them.
  Text Name(TextView relative) const;

  /// A relative path that names a subfolder, read by Win32's rules: what
  /// lies inside the folder gets the long-path prefix; a device or a place
  /// outside the folder is left as Win32 reads it, for the system to refuse
  /// or allow as it always has.
  Text Key(TextView relative) const;

 private:
  Text root_;      // the folder's absolute path, ending in a backslash
  Text longRoot_;  // the same behind the long-path prefix
};

}  // namespace qarn
