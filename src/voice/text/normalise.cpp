/*
 * Turns Markdown into speakable prose through a fixed chain of rewrites on one string, each pass
 * reading what the previous one left. Markup goes first, while its brackets and marks are still
 * there to match; shorthand and number readings follow, then symbol substitutions, emoji removal
 * and the joining of white space. The patterns are function statics, compiled on the first call
 * and shared by later ones.
 */
#include "voice/text/normalise.hpp"

#include <utility>

#include "voice/text/emoji.hpp"
#include "voice/text/numbers.hpp"
#include "voice/text/pattern.hpp"
#include "voice/text/shorthand.hpp"
#include "voice/text/unicode.hpp"

namespace app_lib::voice::text {
namespace {

// A unit code's number read in pairs, the way students say it ("QXWV2123" is "twenty-one
// twenty-three"). Unlike a year, round hundreds read "eleven hundred" up to 9999.
std::string unit_code_number(std::uint64_t n) {
  if (n < 1000) return cardinal(n);
  std::uint64_t hi = n / 100;
  std::uint64_t lo = n % 100;
  // 2100 gives hi 21 and lo 0, so it reads "twenty-one hundred"; 2000 gives hi 20, a multiple of
  // ten, and reads "two thousand".
  if (lo == 0) return hi % 10 == 0 ? cardinal(n) : cardinal(hi) + " hundred";
  if (lo < 10) return cardinal(hi) + " oh " + cardinal(lo);
  return cardinal(hi) + " " + cardinal(lo);
}

std::string join_words(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::string_view piece : split_whitespace(text)) {
    if (!out.empty()) out += ' ';
    out += piece;
  }
  return out;
}

}  // namespace

std::string normalise(std::string_view input) {
  static const Pattern fenced_code("(?s)```.*?```");
  static const Pattern links("\\[([^\\]]*)\\]\\([^)]*\\)");
  static const Pattern addresses("https?://\\S+");
  static const Pattern citations("\\[\\d+(?:,\\s*\\d+)*\\]");
  static const Pattern headings("(?m)^\\s{0,3}#{1,6}\\s*");
  static const Pattern bullets("(?m)^\\s*(?:[-*+•]|\\d+[.)])\\s+");
  static const Pattern snake_case("\\b([a-z]+)_([a-z]+)\\b");
  static const Pattern marks("[*_`~]+");
  static const Pattern to_do("(?i)\\bto-?do\\b");
  static const Pattern unit_codes("\\b([A-Z]{4})(\\d{4})\\b");
  static const Pattern ordinals("\\b(\\d{1,6})(st|nd|rd|th)\\b");
  static const Pattern weeks("\\b[Ww]k\\s?(\\d{1,2})\\b");

  std::string text = valid_utf8(input);
  text = fenced_code.replace(text, " ");
  // Must run before the address pass, whose \S+ would swallow the closing parenthesis and leave
  // the link unmatched.
  text = links.replace(text, [](const Match& m, std::string& out) { out += m[1]; });
  text = addresses.replace(text, "the link");
  text = citations.replace(text, "");
  text = headings.replace(text, "");
  text = bullets.replace(text, "");
  // Must run before the mark pass, which deletes underscores and would fuse "due_date" into
  // "duedate".
  text = snake_case.replace(text, [](const Match& m, std::string& out) {
    (out += m[1]) += ' ';
    out += m[2];
  });
  text = marks.replace(text, "");
  text = to_do.replace(text, "to do");
  text = unit_codes.replace(text, [](const Match& m, std::string& out) {
    (out += m[1]) += ' ';
    out += unit_code_number(parse_number(m[2]).value_or(0));
  });
  text = spoken_shorthand(text);
  text = ordinals.replace(text, [](const Match& m, std::string& out) {
    out += ordinal(parse_number(m[1]).value_or(0));
  });
  text = weeks.replace(text, [](const Match& m, std::string& out) { (out += "week ") += m[1]; });
  static constexpr std::pair<std::string_view, std::string_view> kSubstitutions[] = {
      {"e.g.", "for example"}, {"i.e.", "that is"}, {"etc.", "et cetera"}, {" vs. ", " versus "},
      {" vs ", " versus "},    {"→", " to "},       {"≈", " about "},      {"±", " plus or minus "},
      {" — ", ", "},           {"—", ", "},         {" – ", ", "},
  };
  // Order matters: the spaced dash comes before the bare one, so "a — b" becomes "a, b" and not "a
  // , b".
  for (auto [find, with] : kSubstitutions) text = replace_all(text, find, with);
  // Joining comes last because an emoji removed from between two spaces leaves both behind.
  return join_words(remove_emoji(text));
}

}  // namespace app_lib::voice::text
