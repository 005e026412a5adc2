/*
 * Turns absolute text or a reference into an address; braced initialisers run left to right, so
 * the text is copied before the move.
 */
#include "canvas/url.hpp"

namespace app_lib::canvas {

std::optional<Address> Address::parse(const std::string& text) {
  auto url = shell::Url::parse(text);
  if (!url) return std::nullopt;
  return Address{url->text, std::move(*url)};
}

std::optional<Address> Address::resolve(const std::string& reference) const {
  auto url = parts.resolve(reference);
  if (!url) return std::nullopt;
  return Address{url->text, std::move(*url)};
}

}  // namespace app_lib::canvas
