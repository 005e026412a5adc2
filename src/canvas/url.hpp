#pragma once
// Addresses of the learning platform and its file hosts: parsed once, sent as parsed.
#include <optional>
#include <string>

#include "shell/url.hpp"

namespace app_lib::canvas {

/// An absolute address: the text that is sent and its parts, scheme and host lower-cased.
struct Address {
  std::string text;
  shell::Url parts;

  /// Parses an absolute URL; the text is the parser's own rendering of it, so that the client
  /// reads exactly the host that was checked.
  static std::optional<Address> parse(const std::string& text);
  /// Resolves a reference (absolute, or relative to this address) by the standard rules.
  std::optional<Address> resolve(const std::string& reference) const;
};

}  // namespace app_lib::canvas
