// What a wait of the platform waits on: a descriptor on POSIX systems, which
// poll reports readable.
#pragma once

namespace qarn {

using WaitHandle = int;

}  // namespace qarn
