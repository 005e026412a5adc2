#pragma once
// Links the web layer names for the back end to fetch: only https (webcal read as https), no
// credentials, bounded length. Parsing is libcurl's own, so the host checked here is the host
// the client connects to.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "shell/result.hpp"

namespace app_lib::net::link {

/// A feed or page link after `normalise_url`: https, a host, no user name or password.
struct Url {
  /// The serialised link, as it is requested.
  std::string href;
  /// ASCII lower case; an IPv6 address keeps its brackets.
  std::string host;
  /// The port named in the link; 443 is never kept.
  std::optional<std::uint16_t> explicit_port;
  /// Bytes of the query and of the fragment, without their "?" and "#".
  std::size_t query_bytes = 0;
  std::size_t fragment_bytes = 0;

  std::uint16_t port() const { return explicit_port.value_or(443); }
  /// The host without the brackets of an IPv6 address.
  std::string bare_host() const;
};

inline constexpr const char* kNotHttps = "Use an https:// or webcal:// calendar link";
inline constexpr const char* kTooLong = "That calendar link is too long";

/// Trims the text, reads webcal:// as https:// and accepts only an https link with a host and
/// without credentials.
shell::Result<Url> normalise_url(std::string_view text);

/// At most 512 bytes, and at most 256 of query and fragment together.
shell::Status check_caps(const Url& url);

/// The server's key for approval: the host without one trailing dot, with ":<port>" only for a
/// port other than 443.
std::string feed_host(const Url& url);

/// A redirect's Location resolved against the link it came from, serialised; nothing when it
/// does not parse. The result still has to pass `normalise_url`.
std::optional<std::string> resolve_location(const Url& base, std::string_view location);

}  // namespace app_lib::net::link
