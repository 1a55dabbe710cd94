// The lines both programs have always shown for a run's events: the console
// writes them to standard output, the window shows them in its status bar.
#pragma once

#include "order.h"
#include "text.h"

namespace qarn {

/// The operation's start text, the mask and "...".
Text StartLine(const RunStart& start);

/// "file: <name> moved to: <folder><sep><key><sep>", or with " not moved to: "
/// and the system's reason in parentheses after it; a preview says "would
/// move to" and "would not move to", an undo "moved back to" and "not moved
/// back to" followed by the folder alone. Written into `line`,
/// whose buffer is reused from file to file.
void WriteFileLine(const FileOutcome& file, Text& line);

/// "journal: <path> line <n> not read (<reason>)".
Text NotReadLine(const UnreadJournalLine& line);

/// "Finished !".
Text FinishLine();

/// A sink that writes every event as one line.
class LineSink : public ProgressSink {
 public:
  virtual void Line(const Text& line) = 0;

  void Started(const RunStart& start) override;
  void Tried(const FileOutcome& file) override;
  void Finished() override;
  void NotRead(const UnreadJournalLine& line) override;

 private:
  Text line_;
};

}  // namespace qarn
