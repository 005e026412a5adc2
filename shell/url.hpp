#pragma once
#include <optional>
#include <string>

namespace shell {

/// An absolute URL split into its parts; scheme and host are lower-cased.
struct Url {
  std::string scheme;
  std::string username;
  std::optional<std::string> password;
  std::string host;
  std::optional<int> port;
  std::string path;
  std::optional<std::string> query;
  std::optional<std::string> fragment;

  static std::optional<Url> parse(const std::string& text);
};

}  // namespace shell
