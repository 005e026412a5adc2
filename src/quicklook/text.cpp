/*
 * Decodes, trims and cleans UTF-8 text and reads decimal numbers. The trimming functions walk by
 * code point through `next_code_point`, while `strip_controls` and `parse_decimal` work on bytes.
 * Trimming returns a view into the caller's text, which must therefore outlive the result.
 */
#include "quicklook/text.hpp"

#include <charconv>
#include <cmath>

namespace app_lib::quicklook {
namespace {

bool continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

char32_t next_code_point(std::string_view s, std::size_t& i) {
  auto [cp, n] = ::app_lib::text::decode(s, i, ::app_lib::text::Malformed::EachByte);
  i += n;
  return cp;
}

std::string strip_controls(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') continue;
    if (c == 0x7F) continue;
    // U+0080 to U+009F are C2 80 to C2 9F in UTF-8.
    if (c == 0xC2 && i + 1 < text.size()) {
      const auto d = static_cast<unsigned char>(text[i + 1]);
      if (d >= 0x80 && d <= 0x9F) {
        // This moves onto the second byte and the loop's own increment moves past it, so the pair
        // goes as a whole.
        ++i;
        continue;
      }
    }
    out += static_cast<char>(c);
  }
  return out;
}

std::string_view trim_end(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0) {
    // Step back to the start of the last code point.
    std::size_t start = end - 1;
    while (start > 0 && continuation(static_cast<unsigned char>(text[start]))) --start;
    std::size_t i = start;
    // `i != end` means the decoded character stops short of the end, as with a space followed by a
    // stray continuation byte. Those last bytes are not white space, so trimming stops.
    if (!is_white_space(next_code_point(text, i)) || i != end) break;
    end = start;
  }
  return text.substr(0, end);
}

std::string_view trim(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t i = begin;
    if (!is_white_space(next_code_point(text, i))) break;
    begin = i;
  }
  return trim_end(text.substr(begin));
}

// Checks the whole grammar first, because `from_chars` would also accept "inf" and "nan" and stop
// quietly before trailing text. The sign is kept aside, as `from_chars` takes no "+": "-1.5e2" is
// read as 150 and then negated.
std::optional<double> parse_decimal(std::string_view text) {
  std::size_t i = 0;
  const auto digits = [&] {
    const std::size_t from = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    return i - from;
  };
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const std::size_t body = i;
  std::size_t mantissa = digits();
  // Also true when no digit precedes the point, as in ".5". It is needed only to tell underflow
  // from overflow below.
  const bool whole_zero =
      text.substr(body, mantissa).find_first_not_of('0') == std::string_view::npos;
  if (i < text.size() && text[i] == '.') {
    ++i;
    mantissa += digits();
  }
  // Digits on either side of the point are enough, so "5." and ".5" pass and "." does not.
  if (mantissa == 0) return std::nullopt;
  bool tiny = false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) tiny = text[i++] == '-';
    if (digits() == 0) return std::nullopt;
  }
  if (i != text.size()) return std::nullopt;
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data() + body, text.data() + text.size(), value);
  if (end != text.data() + text.size() && ec != std::errc::result_out_of_range) return std::nullopt;
  // Out of range: a negative exponent or a number below one underflows, any other overflows.
  if (ec == std::errc::result_out_of_range) value = tiny || whole_zero ? 0.0 : HUGE_VAL;
  return negative ? -value : value;
}

}  // namespace app_lib::quicklook
