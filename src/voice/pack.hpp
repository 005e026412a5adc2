#pragma once
#include <atomic>

namespace app_lib::voice::pack {

/// Asks a running voice-pack download to stop at its next piece of data; the download clears
/// it when it starts.
extern std::atomic<bool> DOWNLOAD_CANCEL;

}  // namespace app_lib::voice::pack
