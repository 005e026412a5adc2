#include "url.hpp"

#include <glib.h>

#include <algorithm>

namespace shell {
namespace {

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

}  // namespace

std::optional<Url> Url::parse(const std::string& text) {
  GError* error = nullptr;
  GUri* uri = g_uri_parse(
      text.c_str(), static_cast<GUriFlags>(G_URI_FLAGS_HAS_PASSWORD | G_URI_FLAGS_ENCODED), &error);
  if (!uri) {
    if (error) g_error_free(error);
    return std::nullopt;
  }
  Url u;
  auto str = [](const char* s) { return s ? std::string(s) : std::string(); };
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

}  // namespace shell
