/*
 * Reads, prints and orders semantic versions. Parsing cuts the text from the right, first the
 * build part, then the pre-release, and what remains must be three numbers. The comparison relies
 * on the form parsing enforces, above all on numeric identifiers without leading zeros.
 */
#include "semver.hpp"

#include <algorithm>
#include <cctype>

namespace shell::plugins::updater {
namespace {

bool all_digits(std::string_view s) {
  return !s.empty() &&
         std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
}

bool identifier_chars(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(),
                                   [](unsigned char c) { return std::isalnum(c) || c == '-'; });
}

// Nineteen digits at most, as 9999999999999999999 still fits in 64 bits and the sum cannot
// overflow. "0" is accepted, "01" is not.
std::optional<std::uint64_t> number(std::string_view s) {
  if (!all_digits(s) || (s.size() > 1 && s[0] == '0') || s.size() > 19) return std::nullopt;
  std::uint64_t v = 0;
  for (char c : s) v = v * 10 + std::uint64_t(c - '0');
  return v;
}

// Empty pieces are kept, so "1..2" gives three and an empty text gives one; the callers' checks
// then refuse them. The views point into the caller's text.
std::vector<std::string_view> split(std::string_view s, char sep) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  for (;;) {
    auto at = s.find(sep, start);
    out.push_back(s.substr(start, at == std::string_view::npos ? at : at - start));
    if (at == std::string_view::npos) return out;
    start = at + 1;
  }
}

}  // namespace

std::optional<Version> Version::parse(std::string_view text) {
  Version v;
  // The plus sign is looked for first because a build part may hold dashes: in "1.2.3+a-b" the
  // dash starts no pre-release.
  auto plus = text.find('+');
  if (plus != std::string_view::npos) {
    std::string_view build = text.substr(plus + 1);
    for (auto part : split(build, '.'))
      if (!identifier_chars(part)) return std::nullopt;
    v.build = std::string(build);
    text = text.substr(0, plus);
  }
  auto dash = text.find('-');
  if (dash != std::string_view::npos) {
    for (auto part : split(text.substr(dash + 1), '.')) {
      if (!identifier_chars(part)) return std::nullopt;
      // Leading zeros are refused in numeric pre-release identifiers only; a build part such as
      // "001" passes.
      if (all_digits(part) && part.size() > 1 && part[0] == '0') return std::nullopt;
      v.pre.emplace_back(part);
    }
    text = text.substr(0, dash);
  }
  auto core = split(text, '.');
  if (core.size() != 3) return std::nullopt;
  auto major = number(core[0]), minor = number(core[1]), patch = number(core[2]);
  if (!major || !minor || !patch) return std::nullopt;
  v.major = *major;
  v.minor = *minor;
  v.patch = *patch;
  return v;
}

std::string Version::text() const {
  std::string out =
      std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
  for (std::size_t i = 0; i < pre.size(); ++i) out += (i ? "." : "-") + pre[i];
  if (!build.empty()) out += "+" + build;
  return out;
}

std::strong_ordering Version::operator<=>(const Version& o) const {
  if (auto c = major <=> o.major; c != 0) return c;
  if (auto c = minor <=> o.minor; c != 0) return c;
  if (auto c = patch <=> o.patch; c != 0) return c;
  // A release ranks above its own pre-releases.
  if (pre.empty() && o.pre.empty()) return std::strong_ordering::equal;
  if (pre.empty()) return std::strong_ordering::greater;
  if (o.pre.empty()) return std::strong_ordering::less;
  for (std::size_t i = 0; i < std::min(pre.size(), o.pre.size()); ++i) {
    const std::string &a = pre[i], &b = o.pre[i];
    bool an = all_digits(a), bn = all_digits(b);
    if (an && bn) {
      // Without leading zeros the longer number is the larger, so "9" ranks below "10" and no
      // conversion can overflow. Equal lengths compare correctly as text.
      if (a.size() != b.size()) return a.size() <=> b.size();
      if (auto c = a.compare(b) <=> 0; c != 0) return c;
    } else if (an != bn) {
      // A numeric identifier ranks below one with letters: 1.0.0-1 comes before 1.0.0-alpha.
      return an ? std::strong_ordering::less : std::strong_ordering::greater;
    } else if (auto c = a.compare(b) <=> 0; c != 0) {
      return c;
    }
  }
  // When the shared identifiers are equal, the longer list ranks higher: alpha comes before
  // alpha.1.
  return pre.size() <=> o.pre.size();
}

}  // namespace shell::plugins::updater
