#pragma once
// JSON text that comes from outside the process (a server, a file, a page) is parsed through
// here. Parsing itself does not recurse, but copying, printing, comparing and walking a value do,
// once per level, so a value nested deeper than any real answer would run the stack out.
#include <nlohmann/json.hpp>

#include <cstddef>
#include <string_view>

namespace shell {

/// The deepest nesting of arrays and objects accepted from outside.
inline constexpr std::size_t kMaxJsonDepth = 128;

/// Whether no array or object in `text` opens more than `limit` levels deep. Brackets inside
/// strings do not count; text that is not JSON at all may pass and is refused by the parser.
inline bool json_nesting_within(std::string_view text, std::size_t limit = kMaxJsonDepth) {
  std::size_t depth = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return false;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return true;
}

/// Parses outside JSON: a discarded value when the text is malformed or nested too deep.
template <typename Json = nlohmann::ordered_json>
Json parse_bounded(std::string_view text) {
  if (!json_nesting_within(text)) return Json(Json::value_t::discarded);
  return Json::parse(text, nullptr, false);
}

}  // namespace shell
