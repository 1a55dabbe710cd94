/*
 * Turns a run's events into single lines of text. Free functions build the wording, and the
 * LineSink overrides pass each result to Line, which a derived class supplies.
 */
#include "progress_lines.h"

namespace qarn {

Text StartLine(const RunStart& start) {
  const SortTypeInfo& info = Info(start.sortType);
  Text line = AsciiText(start.wording == Wording::Console ? info.consoleStart : info.windowStart);
  line.append(start.mask).append(QARN_T("..."));
  return line;
}

// The first assign discards what `line` held, so no text in `file` may point into it.
void WriteFileLine(const FileOutcome& file, Text& line) {
  const bool moved = file.outcome.ok();
  line.assign(QARN_T("file: ")).append(file.name);
  switch (file.action) {
    case Action::Move:
      line.append(moved ? QARN_T(" moved to: ") : QARN_T(" not moved to: "));
      break;
    case Action::Preview:
      line.append(moved ? QARN_T(" would move to: ") : QARN_T(" would not move to: "));
      break;
    case Action::MoveBack:
      line.append(moved ? QARN_T(" moved back to: ") : QARN_T(" not moved back to: "));
      break;
  }
  line.append(file.folder).append(1, kSeparator);
  // With folder "/work" and key "txt", a move ends in "/work/txt/", an undo in "/work/".
  if (file.action != Action::MoveBack) line.append(file.key).append(1, kSeparator);
  if (!moved) line.append(QARN_T(" (")).append(file.outcome.message).append(QARN_T(")"));
}

Text NotReadLine(const UnreadJournalLine& line) {
  return QARN_T("journal: ") + Text(line.journal) + QARN_T(" line ") +
         AsciiText(std::to_string(line.line)) + QARN_T(" not read (") + Text(line.reason) +
         QARN_T(")");
}

Text FinishLine() { return QARN_T("Finished !"); }

void LineSink::Started(const RunStart& start) { Line(StartLine(start)); }

void LineSink::Tried(const FileOutcome& file) {
  WriteFileLine(file, line_);
  // The next file overwrites `line_`, so a Line that keeps the text must copy it.
  Line(line_);
}

void LineSink::Finished() { Line(FinishLine()); }

void LineSink::NotRead(const UnreadJournalLine& line) { Line(NotReadLine(line)); }

}  // namespace qarn
