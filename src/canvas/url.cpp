#include "canvas/url.hpp"

#include <glib.h>

namespace app_lib::canvas {
namespace {

constexpr auto kFlags = static_cast<GUriFlags>(G_URI_FLAGS_HAS_PASSWORD | G_URI_FLAGS_ENCODED);

std::optional<Address> from_uri(GUri* uri) {
  char* rendered = g_uri_to_string(uri);
  g_uri_unref(uri);
  std::string text = rendered ? rendered : "";
  g_free(rendered);
  auto parts = shell::Url::parse(text);
  if (!parts) return std::nullopt;
  return Address{std::move(text), std::move(*parts)};
}

}  // namespace

std::optional<Address> Address::parse(const std::string& text) {
  if (text.find('\0') != std::string::npos) return std::nullopt;
  GUri* uri = g_uri_parse(text.c_str(), kFlags, nullptr);
  if (!uri) return std::nullopt;
  return from_uri(uri);
}

std::optional<Address> Address::resolve(const std::string& reference) const {
  if (reference.find('\0') != std::string::npos) return std::nullopt;
  GUri* base = g_uri_parse(text.c_str(), kFlags, nullptr);
  if (!base) return std::nullopt;
  GUri* uri = g_uri_parse_relative(base, reference.c_str(), kFlags, nullptr);
  g_uri_unref(base);
  if (!uri) return std::nullopt;
  return from_uri(uri);
}

}  // namespace app_lib::canvas
