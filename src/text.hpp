#pragma once
// Small text helpers shared by the modules that read what the student typed or stored.
#include <string>
#include <string_view>

namespace app_lib::text {

/// Strips Unicode white space (the White_Space property) from both ends of UTF-8 text.
std::string_view trim(std::string_view text);

/// True when the bytes are well-formed UTF-8.
bool is_utf8(std::string_view bytes);

/// The bytes as UTF-8, each malformed sequence replaced by U+FFFD.
std::string to_utf8_lossy(std::string_view bytes);

}  // namespace app_lib::text
