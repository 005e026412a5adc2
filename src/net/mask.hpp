#pragma once
// What a server sends back after it was sent a credential is shown to the student only with that
// credential masked: a server that echoes the key or token it was given must not put it on the
// page. Every relay of a server's text goes through here.
#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace app_lib::net::mask {

/// What stands in for the credential.
inline constexpr std::string_view kMasked = "[hidden]";

/// The text with every copy of the secret, as it is or percent-encoded, replaced by `kMasked`.
std::string text(std::string_view text, std::string_view secret);

/// The same for every string in a JSON value, object keys included.
void json_in_place(nlohmann::json& value, std::string_view secret);
void json_in_place(nlohmann::ordered_json& value, std::string_view secret);

}  // namespace app_lib::net::mask
