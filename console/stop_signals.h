// Ctrl+C and the termination request as the stop of a watch.
#pragma once

#include "file_system.h"
#include "folder_watch.h"

namespace qarn {

/// Takes over Ctrl+C and the termination request for the rest of the
/// process (SIGINT and SIGTERM; on Windows the console's control events):
/// from then on they request a stop of the watch instead of ending the
/// program. Nullptr when they cannot be taken over, and `error` says why.
StopSource* CatchStopSignals(OpResult& error);

}  // namespace qarn
