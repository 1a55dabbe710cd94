// The watch mode: one run, as a plain run makes it, and then a run on what
// arrives in the folder, for as long as the folder is there and no stop is
// requested. Only files that have settled are moved.
#pragma once

#include <cstdint>

#include "folder_watch.h"
#include "order.h"

namespace qarn {

/// How long a file must have stayed unchanged before a run in watch mode
/// moves it, unless the program that watches says otherwise.
inline constexpr std::int32_t kDefaultSettleSeconds = 5;

struct WatchTimes {
  /// A file whose last change is more recent than this is left for later.
  std::int64_t settleMs = std::int64_t{kDefaultSettleSeconds} * 1000;
  /// After a change, a run waits until the folder has been quiet this long...
  std::int64_t quietMs = 1000;
  /// ...but no longer than this after the first change since the last run;
  /// and a run waits for the last of the files that arrived together to
  /// settle, but no longer than this after the first has settled.
  std::int64_t gatherMs = 5000;
};

/// Runs `request` in watch mode, each run telling `sink` its events as a
/// plain run does. Returns when a stop was requested; throws RunError when
/// the folder went away or a run ended with an error. `env.filter` must be
/// none.
void WatchAndOrder(const OrderRequest& request, const WatchTimes& times, const RunEnvironment& env,
                   ProgressSink& sink, FolderWatch& watch);

}  // namespace qarn
