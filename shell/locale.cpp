/*
 * Turns the locale named in the environment into a web language tag by cutting off codeset and
 * modifier and then checking the letters: "de_AT.UTF-8@euro" gives "de-AT".
 */
#include "locale.hpp"

#include <cctype>
#include <cstdlib>
#include <string_view>

namespace shell::locale {

std::optional<std::string> language_tag(const char* posix_locale) {
  if (!posix_locale) return std::nullopt;
  std::string_view s = posix_locale;
  // "language[_territory][.codeset][@modifier]"
  s = s.substr(0, s.find_first_of(".@"));
  if (s.empty() || s == "C" || s == "POSIX") return std::nullopt;
  auto under = s.find('_');
  std::string_view language = s.substr(0, under);
  std::string_view territory = under == std::string_view::npos ? "" : s.substr(under + 1);
  auto letters = [](std::string_view part, std::size_t lo, std::size_t hi) {
    if (part.size() < lo || part.size() > hi) return false;
    for (char c : part)
      if (!std::isalpha(static_cast<unsigned char>(c))) return false;
    return true;
  };
  if (!letters(language, 2, 3)) return std::nullopt;
  std::string tag;
  for (char c : language) tag += char(std::tolower(static_cast<unsigned char>(c)));
  // A territory that is not two letters is dropped rather than refused: "es_419" gives "es".
  if (letters(territory, 2, 2)) {
    tag += '-';
    for (char c : territory) tag += char(std::toupper(static_cast<unsigned char>(c)));
  }
  return tag;
}

std::optional<std::string> desktop_language() {
  for (const char* var : {"LC_ALL", "LC_TIME", "LANG"}) {
    const char* v = std::getenv(var);
    // The first non-empty variable decides, even without a tag: LC_ALL=C gives nothing although
    // LANG names a language.
    if (v && *v) return language_tag(v);
  }
  return std::nullopt;
}

}  // namespace shell::locale
