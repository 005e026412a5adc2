/*
 * Parses absolute URIs and resolves references against them with GLib, copying the pieces into a
 * Url. Text that does not parse gives nullopt. Scheme and host are lowercased, while text keeps
 * GLib's rendering, which resolve parses again as its base.
 */
#include "url.hpp"

#include <glib.h>

#include <algorithm>

namespace shell {
namespace {

// ENCODED leaves percent escapes as they are, so "%2F" in a path stays distinct from "/".
constexpr auto kFlags = static_cast<GUriFlags>(G_URI_FLAGS_HAS_PASSWORD | G_URI_FLAGS_ENCODED);

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

// The parts of a parsed URI, which it releases.
std::optional<Url> from_uri(GUri* uri) {
  Url u;
  auto str = [](const char* s) { return s ? std::string(s) : std::string(); };
  char* rendered = g_uri_to_string(uri);
  u.text = str(rendered);
  g_free(rendered);
  u.scheme = lower(str(g_uri_get_scheme(uri)));
  u.username = str(g_uri_get_user(uri));
  if (const char* p = g_uri_get_password(uri)) u.password = p;
  u.host = lower(str(g_uri_get_host(uri)));
  if (g_uri_get_port(uri) >= 0) u.port = g_uri_get_port(uri);
  u.path = str(g_uri_get_path(uri));
  if (const char* q = g_uri_get_query(uri)) u.query = q;
  if (const char* f = g_uri_get_fragment(uri)) u.fragment = f;
  g_uri_unref(uri);
  return u;
}

}  // namespace

std::optional<Url> Url::parse(const std::string& text) {
  // c_str() would end at the first zero byte, and only the text before it would be parsed and
  // accepted.
  if (text.find('\0') != std::string::npos) return std::nullopt;
  GUri* uri = g_uri_parse(text.c_str(), kFlags, nullptr);
  if (!uri) return std::nullopt;
  return from_uri(uri);
}

std::optional<Url> Url::resolve(const std::string& reference) const {
  if (reference.find('\0') != std::string::npos) return std::nullopt;
  GUri* base = g_uri_parse(text.c_str(), kFlags, nullptr);
  if (!base) return std::nullopt;
  GUri* uri = g_uri_parse_relative(base, reference.c_str(), kFlags, nullptr);
  g_uri_unref(base);
  if (!uri) return std::nullopt;
  return from_uri(uri);
}

}  // namespace shell
