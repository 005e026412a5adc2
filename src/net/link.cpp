#include "net/link.hpp"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <idn2.h>

#include <memory>

#include "text.hpp"

namespace app_lib::net::link {
namespace {

struct UrlHandle {
  CURLU* u = curl_url();
  ~UrlHandle() { curl_url_cleanup(u); }
};

std::optional<std::string> part(CURLU* u, CURLUPart which, unsigned flags = 0) {
  char* out = nullptr;
  if (curl_url_get(u, which, &out, flags) != CURLUE_OK || !out) return std::nullopt;
  std::string s(out);
  curl_free(out);
  return s;
}

bool starts_with_nocase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && text::ascii_iequals(text.substr(0, prefix.size()), prefix);
}

// Tabs and line breaks inside a link are dropped and spaces, controls and non-ASCII bytes are
// percent-encoded, as browsers do; libcurl would refuse them. A host so encoded is decoded again
// by the parser and then checked as a host.
std::string prepare(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    if (c == '\t' || c == '\n' || c == '\r') continue;
    if (c <= 0x20 || c >= 0x7f) {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xf];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// An internationalised name in its ASCII form, as a browser would send it.
std::optional<std::string> ascii_host(const std::string& host) {
  bool ascii = true;
  for (unsigned char c : host) ascii = ascii && c < 0x80;
  if (ascii) return host;
  char* out = nullptr;
  if (idn2_lookup_u8(reinterpret_cast<const uint8_t*>(host.c_str()),
                     reinterpret_cast<uint8_t**>(&out),
                     IDN2_NFC_INPUT | IDN2_NONTRANSITIONAL) != IDN2_OK ||
      !out)
    return std::nullopt;
  std::string s(out);
  idn2_free(out);
  return s;
}

// "127.0.0.1." is an address, as a browser reads it; the parser only knows the form without
// the final dot.
std::optional<std::string> dotted_address(const std::string& host) {
  if (host.size() < 2 || host.back() != '.') return std::nullopt;
  UrlHandle h;
  std::string probe = "https://" + host.substr(0, host.size() - 1) + "/";
  if (!h.u || curl_url_set(h.u, CURLUPART_URL, probe.c_str(), 0) != CURLUE_OK) return std::nullopt;
  auto bare = part(h.u, CURLUPART_HOST);
  in_addr v4{};
  if (!bare || inet_pton(AF_INET, bare->c_str(), &v4) != 1) return std::nullopt;
  return bare;
}

}  // namespace

std::string Url::bare_host() const {
  if (host.size() > 2 && host.front() == '[' && host.back() == ']')
    return host.substr(1, host.size() - 2);
  return host;
}

shell::Result<Url> normalise_url(std::string_view input) {
  auto refuse = [] { return shell::Result<Url>::failure(kNotHttps); };
  std::string text(app_lib::text::trim(input));
  if (starts_with_nocase(text, "webcal://")) text = "https://" + text.substr(9);

  UrlHandle h;
  if (!h.u || curl_url_set(h.u, CURLUPART_URL, prepare(text).c_str(), 0) != CURLUE_OK)
    return refuse();
  if (part(h.u, CURLUPART_SCHEME) != std::optional<std::string>("https")) return refuse();
  if (!part(h.u, CURLUPART_USER).value_or("").empty()) return refuse();
  if (!part(h.u, CURLUPART_PASSWORD).value_or("").empty()) return refuse();
  if (part(h.u, CURLUPART_ZONEID)) return refuse();
  // An empty "user@" is no user; it is not kept.
  curl_url_set(h.u, CURLUPART_USER, nullptr, 0);
  curl_url_set(h.u, CURLUPART_PASSWORD, nullptr, 0);

  auto raw_host = part(h.u, CURLUPART_HOST);
  if (!raw_host || raw_host->empty()) return refuse();
  auto host = ascii_host(*raw_host);
  if (!host || host->empty()) return refuse();
  *host = text::ascii_lower(*host);
  if (auto address = dotted_address(*host)) host = address;
  if (curl_url_set(h.u, CURLUPART_HOST, host->c_str(), 0) != CURLUE_OK) return refuse();

  Url url;
  if (auto port = part(h.u, CURLUPART_PORT)) {
    if (*port == "443") {
      curl_url_set(h.u, CURLUPART_PORT, nullptr, 0);
    } else {
      url.explicit_port = static_cast<std::uint16_t>(std::stoul(*port));
    }
  }
  auto href = part(h.u, CURLUPART_URL);
  // Read back what will be requested, so the host is the one the client will see.
  auto checked = href ? part(h.u, CURLUPART_HOST) : std::nullopt;
  if (!href || !checked || checked->empty()) return refuse();
  url.href = *href;
  url.host = *checked;
  url.query_bytes = part(h.u, CURLUPART_QUERY).value_or("").size();
  url.fragment_bytes = part(h.u, CURLUPART_FRAGMENT).value_or("").size();
  return url;
}

shell::Status check_caps(const Url& url) {
  if (url.href.size() > 512 || url.query_bytes + url.fragment_bytes > 256)
    return shell::Status::failure(kTooLong);
  return {};
}

std::string feed_host(const Url& url) {
  std::string key = text::ascii_lower(url.host);
  if (!key.empty() && key.back() == '.') key.pop_back();
  if (url.explicit_port) key += ":" + std::to_string(*url.explicit_port);
  return key;
}

std::optional<std::string> resolve_location(const Url& base, std::string_view location) {
  UrlHandle h;
  if (!h.u || curl_url_set(h.u, CURLUPART_URL, base.href.c_str(), 0) != CURLUE_OK)
    return std::nullopt;
  // Any scheme resolves here; `normalise_url` then decides.
  if (curl_url_set(h.u, CURLUPART_URL, prepare(location).c_str(), CURLU_NON_SUPPORT_SCHEME) !=
      CURLUE_OK)
    return std::nullopt;
  return part(h.u, CURLUPART_URL);
}

}  // namespace app_lib::net::link
