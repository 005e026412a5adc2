#pragma once
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace shell::plugins::updater {

/// A semantic version (major.minor.patch, optional pre-release and build parts), ordered by
/// semantic-version precedence; the build part never counts.
struct Version {
  std::uint64_t major = 0, minor = 0, patch = 0;
  std::vector<std::string> pre;
  std::string build;

  /// Reads the strict form: "1.2.3", "1.2.3-beta.2", "1.2.3+build.5"; no leading "v".
  static std::optional<Version> parse(std::string_view text);
  std::string text() const;

  std::strong_ordering operator<=>(const Version& other) const;
  bool operator==(const Version& other) const { return (*this <=> other) == 0; }
};

}  // namespace shell::plugins::updater
