#pragma once
// UTF-8 helpers shared by the speech-text passes. Code points are decoded from text that
// `valid_utf8` has already made well-formed.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "../../text.hpp"

namespace app_lib::voice::text {

using ::app_lib::text::append_utf8;
using ::app_lib::text::is_white_space;
using ::app_lib::text::trim;

/// The text with every ill-formed UTF-8 sequence replaced by U+FFFD.
std::string valid_utf8(std::string_view text);

/// Decodes the code point starting at `pos` of well-formed UTF-8 and moves `pos` past it.
char32_t next_code_point(std::string_view text, std::size_t& pos);

/// The non-empty pieces between runs of Unicode white space.
std::vector<std::string_view> split_whitespace(std::string_view text);

/// Every occurrence of `find`, left to right and not overlapping, replaced with `with`.
std::string replace_all(std::string_view text, std::string_view find, std::string_view with);

/// A run of ASCII digits as a number; absent for anything else (other scripts' digits, an
/// empty run, a value past 64 bits).
std::optional<std::uint64_t> parse_number(std::string_view digits);

/// The number of code points.
std::size_t code_points(std::string_view text);

}  // namespace app_lib::voice::text
