/*
 * Gathers the system's services and the settings into one ConsoleEnvironment and passes it with
 * the arguments to RunQarn, whose result becomes the exit code.
 */
#include "date_settings.h"
#include "file_system.h"
#include "folder_watch.h"
#include "journal.h"
#include "qarn.h"
#include "qarn_process.h"
#include "watch_lock.h"

int main(int argc, char** argv) {
  using namespace qarn;
  std::unique_ptr<ConsoleOutput> out = OpenConsoleOutput();
  const DateSettings dateSettings = LoadDateSettings();
  const ConsoleEnvironment env{
      SystemFileSystem(), SystemClock(),         dateSettings, ProgramFolderOf(ExecutablePath()),
      ProgramName(),      &SystemJournalStore(), &WatchFolder, &SystemWatchLocks()};
  const int code = RunQarn(ProcessArguments(argc, argv), env, *out);
  // Lines may still be gathered in memory, so they go out before the exit code is returned.
  out->Flush();
  return code;
}
