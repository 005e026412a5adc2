#pragma once
#include <string>
#include <string_view>

namespace app_lib::voice::text {

/// The text without pictographs and symbols (U+1F000 to U+1FAFF, U+2600 to U+27BF), zero-width
/// joiners and emoji variation selectors; everything else is kept in order, spaces included.
std::string remove_emoji(std::string_view text);

}  // namespace app_lib::voice::text
