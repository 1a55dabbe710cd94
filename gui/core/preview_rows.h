// What a preview of the run tells, file by file, for the preview dialog of
// either window. The core fills it; a view only shows it, one row per file.
#pragma once

#include <vector>

#include "text.h"

namespace qarn::window {

enum class PreviewOutcome { WouldMove, WouldNotMove, InPlace };

/// One file the run would try to move.
struct PreviewRow {
  Text name;
  Text subfolder;  // the key; empty (or ".") names the folder itself
  PreviewOutcome outcome = PreviewOutcome::WouldMove;
  Text reason;  // why it would not move, in the system's words
};

struct PreviewRows {
  Text folder;
  std::vector<PreviewRow> rows;  // in the order the run would meet the files
  int wouldMove = 0;
  int wouldNotMove = 0;
  int inPlace = 0;
  int tooRecent = 0;  // left out by the age limit; no row
};

/// The dialog's column captions, left to right.
inline constexpr const char* kPreviewColumns[] = {"Name", "Subfolder", "Outcome"};

/// The Outcome column of a row: "would move", "already in place" or "would
/// not move (REASON)".
Text PreviewOutcomeText(const PreviewRow& row);

/// The line of counts above the list; the files too recent for the age
/// limit are counted when there are any.
Text PreviewCountsText(const PreviewRows& preview);

/// The dialog's title, naming the folder.
Text PreviewTitle(const PreviewRows& preview);

}  // namespace qarn::window
