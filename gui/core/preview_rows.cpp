/*
 * Builds the preview's texts from its rows and counts, without recounting the rows.
 */
#include "preview_rows.h"

#include <string>

namespace qarn::window {

namespace {

// Only 1 takes the singular, so none reads "0 files would move, "; the words bring their own
// spaces and commas.
Text Counted(int count, const char* one, const char* many) {
  return AsciiText(std::to_string(count)) + AsciiText(count == 1 ? one : many);
}

}  // namespace

Text PreviewOutcomeText(const PreviewRow& row) {
  switch (row.outcome) {
    case PreviewOutcome::WouldMove:
      return QARN_T("would move");
    case PreviewOutcome::InPlace:
      return QARN_T("already in place");
    case PreviewOutcome::WouldNotMove:
      break;
  }
  return QARN_T("would not move (") + row.reason + QARN_T(")");
}

// Counts of 1, 0 and 2 with none too recent give "1 file would move, 0 would not move, 2 are
// already in place".
Text PreviewCountsText(const PreviewRows& preview) {
  return Counted(preview.wouldMove, " file would move, ", " files would move, ") +
         Counted(preview.wouldNotMove, " would not move, ", " would not move, ") +
         Counted(preview.inPlace, " is already in place", " are already in place") +
         (preview.tooRecent == 0
              ? Text()
              : QARN_T(", ") + Counted(preview.tooRecent, " is too recent", " are too recent"));
}

Text PreviewTitle(const PreviewRows& preview) {
  return QARN_T("Preview of the order of ") + preview.folder;
}

}  // namespace qarn::window
