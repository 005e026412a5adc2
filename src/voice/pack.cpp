#include "pack.hpp"

namespace app_lib::voice::pack {

std::atomic<bool> DOWNLOAD_CANCEL{false};

}  // namespace app_lib::voice::pack
