#pragma once
// Small text helpers shared by the modules that read what the student typed or stored.
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace app_lib::text {

/// Strips Unicode white space (the White_Space property) from both ends of UTF-8 text.
std::string_view trim(std::string_view text);

/// True when the bytes are well-formed UTF-8.
bool is_utf8(std::string_view bytes);

/// The bytes as UTF-8, each malformed sequence replaced by U+FFFD.
std::string to_utf8_lossy(std::string_view bytes);

/// True for the code points of the Unicode White_Space property.
bool is_white_space(char32_t c);

/// How `decode` reads a malformed sequence.
enum class Malformed {
  /// U+FFFD over the bytes that `to_utf8_lossy` replaces: the longest prefix that could have begun
  /// a well-formed sequence, at least one byte.
  MaximalPart,
  /// U+FFFD over one byte, so each byte of a malformed sequence is replaced on its own.
  EachByte,
};

/// The code point that starts at byte `at` and the length of its sequence.
std::pair<char32_t, std::size_t> decode(std::string_view text, std::size_t at,
                                        Malformed malformed = Malformed::MaximalPart);

/// Appends the UTF-8 form of a code point.
void append_utf8(std::string& out, char32_t cp);

/// ASCII letters lowercased, every other byte as it is.
std::string ascii_lower(std::string_view text);
bool ascii_iequals(std::string_view a, std::string_view b);

/// A file URL of an absolute path, every byte outside the unreserved set percent-encoded.
std::string file_url(std::string_view path);

}  // namespace app_lib::text
