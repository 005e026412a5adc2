#pragma once
// Text helpers shared by the preview filters: UTF-8 decoding, white space, control characters and
// the decimal numbers that markup and style sheets carry.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "../text.hpp"

namespace app_lib::quicklook {

using ::app_lib::text::append_utf8;
using ::app_lib::text::ascii_iequals;
using ::app_lib::text::ascii_lower;
using ::app_lib::text::is_white_space;

/// Bytes as UTF-8 text, each invalid sequence replaced by U+FFFD.
inline std::string to_text(std::string_view bytes) { return ::app_lib::text::to_utf8_lossy(bytes); }

/// Removes every character below U+0020 except tab, line feed and carriage return, and U+007F to
/// U+009F.
std::string strip_controls(std::string_view text);

/// Decodes the code point at `i` and moves `i` past it; a byte that begins no valid sequence comes
/// back as U+FFFD and moves `i` by one.
char32_t next_code_point(std::string_view text, std::size_t& i);

/// Without leading and trailing Unicode white space.
std::string_view trim(std::string_view text);
std::string_view trim_end(std::string_view text);

/// A decimal number: an optional sign, digits with an optional fraction (at least one digit) and
/// an optional exponent. Nothing for any other text.
std::optional<double> parse_decimal(std::string_view text);

}  // namespace app_lib::quicklook
