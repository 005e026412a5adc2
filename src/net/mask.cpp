/*
 * Hides a secret in plain text and in JSON. The text function works out the spellings the secret
 * can have and replaces each in turn; the JSON functions walk the value recursively and send its
 * strings and keys through that same function. An empty secret changes nothing.
 */
#include "net/mask.hpp"

#include <algorithm>
#include <vector>

namespace app_lib::net::mask {
namespace {

std::string percent_encoded(std::string_view s, const char* hex) {
  std::string out;
  for (unsigned char c : s) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
        c == '.' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 0xF];
    }
  }
  return out;
}

void replace_all(std::string& text, std::string_view needle) {
  if (needle.empty()) return;
  // The search resumes behind the inserted mask; otherwise a secret such as "hid", which the mask
  // contains, would match forever.
  for (std::size_t at = text.find(needle); at != std::string::npos;
       at = text.find(needle, at + kMasked.size()))
    text.replace(at, needle.size(), kMasked);
}

template <typename Json>
void walk(Json& value, std::string_view secret) {
  if (value.is_string()) {
    value = mask::text(value.template get_ref<const std::string&>(), secret);
  } else if (value.is_array()) {
    for (auto& item : value) walk(item, secret);
  } else if (value.is_object()) {
    // Keys cannot be changed in place, so the object is built anew. If two keys become equal once
    // masked, the later value stays.
    Json rebuilt = Json::object();
    for (auto it = value.begin(); it != value.end(); ++it) {
      walk(it.value(), secret);
      rebuilt[mask::text(it.key(), secret)] = std::move(it.value());
    }
    value = std::move(rebuilt);
  }
}

}  // namespace

std::string text(std::string_view text, std::string_view secret) {
  std::string out(text);
  if (secret.empty()) return out;
  std::vector<std::string> forms{std::string(secret)};
  // Hex digits may come in either case: "a/b" is also sought as "a%2Fb" and "a%2fb". A secret of
  // unreserved characters has one form.
  for (const char* hex : {"0123456789ABCDEF", "0123456789abcdef"}) {
    auto encoded = percent_encoded(secret, hex);
    if (std::find(forms.begin(), forms.end(), encoded) == forms.end()) forms.push_back(encoded);
  }
  for (const auto& form : forms) replace_all(out, form);
  return out;
}

void json_in_place(nlohmann::json& value, std::string_view secret) {
  if (!secret.empty()) walk(value, secret);
}

void json_in_place(nlohmann::ordered_json& value, std::string_view secret) {
  if (!secret.empty()) walk(value, secret);
}

}  // namespace app_lib::net::mask
