#pragma once
#include <optional>
#include <string>

namespace shell {

/// An absolute URL split into its parts; scheme and host are lower-cased. The one parser of the
/// shell and the back end: each user adds its own checks on top.
struct Url {
  /// The parser's own rendering of the whole URL, so that a client given it reads the parts
  /// that were checked.
  std::string text;
  std::string scheme;
  std::string username;
  std::optional<std::string> password;
  std::string host;
  std::optional<int> port;
  std::string path;
  std::optional<std::string> query;
  std::optional<std::string> fragment;

  /// Nothing for a text that is no absolute URL, or that holds a NUL byte.
  static std::optional<Url> parse(const std::string& text);
  /// Resolves a reference (absolute, or relative to this URL) by the standard rules.
  std::optional<Url> resolve(const std::string& reference) const;
};

}  // namespace shell
