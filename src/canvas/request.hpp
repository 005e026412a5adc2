#pragma once
// Reads of the student's learning platform: one GET of its REST API version 1 with the
// student's token, answered with the status, the parsed body and the Link header.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "canvas/url.hpp"
#include "config/universities.hpp"
#include "net.hpp"
#include "secrets.hpp"
#include "shell/app.hpp"

namespace app_lib::canvas {

using shell::json;
using Query = std::vector<std::pair<std::string, std::string>>;

/// The answer of `canvas_request`.
struct CanvasResponse {
  std::uint16_t status = 0;
  json body;
  std::optional<std::string> link;

  /// {status, body, link}, in that order.
  nlohmann::ordered_json to_json() const;
};

/// One row of the table of learning-platform sites.
using CanvasHost = config::PlatformSite;

/// The universities' learning-platform sites, from config/universities.json as the web layer's.
inline constexpr std::span<const CanvasHost> kCanvasHosts{config::kPlatformSites};

/// The site address of the settings, or "Invalid Canvas base URL in Settings".
shell::Result<Address> parse_base_url(std::string_view setting);

/// A site of the table, or any host under the platform's hosted domain or the default
/// university's domain.
bool allowed_canvas_host(std::string_view host);

/// The address of an API path on the site with its query, or "Invalid Canvas API path".
shell::Result<Address> build_url(const Address& base, const std::string& path, const Query& query);

/// One GET of the API with the token; any status is an answer.
shell::Result<CanvasResponse> request(const Address& base, const std::string& token,
                                      const std::string& method, const std::string& path,
                                      const Query& query);

/// The answer made of what the platform sent.
shell::Result<CanvasResponse> into_response(std::uint16_t status, std::optional<std::string> link,
                                            std::string_view path, std::string_view body);

/// The text of a header when every byte of it is visible ASCII or a tab.
std::optional<std::string> header_str(const net::Head& head, std::string_view name);

/// The site address of the settings and the stored token, or the sentence that stops a call.
struct Site {
  Address base;
  std::string token;
};
shell::Result<Site> site(const shell::Paths& paths, secrets::Secrets& keychain);

/// `canvas_request`: the method, path and query of one read.
void canvas_request(shell::Invoke& call);

/// The longest token the keychain takes, so a token checked here can also be stored.
inline constexpr std::size_t kMaxTokenBytes = 512;

/// `canvas_token_check`: asks the site who a pasted token belongs to, without storing it, so a
/// working token is only replaced by one the site accepts; answers {status}.
void canvas_token_check(shell::Invoke& call);

}  // namespace app_lib::canvas
