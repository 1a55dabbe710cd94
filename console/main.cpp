#include "date_settings.h"
#include "file_system.h"
#include "folder_watch.h"
#include "journal.h"
#include "qarn.h"
#include "qarn_process.h"
#include "stop_signals.h"
#include "user_state_folder.h"
#include "watch_lock.h"

namespace {

// Ctrl+C and the termination request are taken over only for a watch: any
// other run ends on them at once, as it always did.
std::unique_ptr<qarn::FolderWatch> WatchUntilStopped(const qarn::Text& path,
                                                     qarn::OpResult& error) {
  qarn::StopSource* stop = qarn::CatchStopSignals(error);
  if (stop == nullptr) return nullptr;
  return qarn::WatchFolder(path, *stop, error);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace qarn;
  std::unique_ptr<ConsoleOutput> out = OpenConsoleOutput();
  const DateSettings dateSettings = LoadDateSettings();
  const Text stateFolder = UserStateFolder();
  const std::unique_ptr<JournalStore> journals = SystemJournalStore(stateFolder);
  const std::unique_ptr<WatchLocks> watchLocks = SystemWatchLocks(stateFolder);
  ConsoleEnvironment env{
      SystemFileSystem(), SystemClock(),  dateSettings,       ProgramFolderOf(ExecutablePath()),
      ProgramName(),      journals.get(), &WatchUntilStopped, watchLocks.get()};
  env.movesInFlight = MovesInFlightSetting();
  const int code = RunQarn(ProcessArguments(argc, argv), env, *out);
  out->Flush();
  return code;
}
