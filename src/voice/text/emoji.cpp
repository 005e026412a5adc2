/*
 * Walks the text one code point at a time and copies the original bytes of each kept one, so
 * multi-byte characters stay whole.
 */
#include "voice/text/emoji.hpp"

#include "voice/text/unicode.hpp"

namespace app_lib::voice::text {

std::string remove_emoji(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    // next_code_point advances pos, so the start is saved first.
    std::size_t start = pos;
    char32_t cp = next_code_point(text, pos);
    bool drop = (cp >= 0x1F000 && cp <= 0x1FAFF) || (cp >= 0x2600 && cp <= 0x27BF) ||
                cp == 0x200D || cp == 0xFE0F;
    if (!drop) out.append(text.substr(start, pos - start));
  }
  return out;
}

}  // namespace app_lib::voice::text
