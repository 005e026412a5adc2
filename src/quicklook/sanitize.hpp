#pragma once
// The filter that every preview page goes through: whole elements dropped by name, attributes
// judged one by one, and the kept tokens written back as inert HTML.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "quicklook/pictures.hpp"
#include "quicklook/tokenize.hpp"

namespace app_lib::quicklook {

/// What the filtering pass keeps of a page.
struct Parsed {
  /// Each `style` element's text and each linked style-sheet attachment, in document order.
  std::vector<std::string> styles;
  /// The attributes of the last `body` start tag.
  std::vector<Attr> body_attrs;
  /// The kept tokens.
  std::vector<Tok> body;
  std::optional<std::uint32_t> viewport_width;
};

/// Tokenizes and filters a page.
Parsed parse(std::string_view text, Inliner& inliner);

/// Writes tokens back as HTML, attributes through `attrs_html`.
std::string emit(std::span<const Tok> tokens, Inliner& inliner);

/// The kept attributes of an element, each with its leading space.
std::string attrs_html(std::string_view element, std::span<const Attr> attrs, Inliner& inliner);

/// True when a value points outside the document (a web, file, script or data address, or a
/// protocol-relative path), however it is spaced.
bool names_elsewhere(std::string_view value);

}  // namespace app_lib::quicklook
