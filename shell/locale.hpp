#pragma once
// The desktop's language, for the web views: what the page sees as navigator.language and
// what its date and number fields follow.
#include <optional>
#include <string>

namespace shell::locale {

/// The BCP 47 tag of a POSIX locale ("en_AU.UTF-8" is "en-AU"); nothing for "C", "POSIX" or "".
std::optional<std::string> language_tag(const char* posix_locale);

/// The desktop's language: LC_ALL when set, else LC_TIME (the dates), else LANG.
std::optional<std::string> desktop_language();

}  // namespace shell::locale
