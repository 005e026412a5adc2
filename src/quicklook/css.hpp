#pragma once
// Cleaning style text for preview pages: nothing in it may fetch from outside the document, and
// unitless lengths and bare font families are completed the way a standards-mode view needs.
#include <span>
#include <string>
#include <string_view>

#include "quicklook/pictures.hpp"

namespace app_lib::quicklook {

/// Cleans a style sheet, or the value of a `style` attribute when `inline_style` is set.
std::string sanitize_css(std::string_view text, bool inline_style, Inliner& inliner);

/// The sheets joined with a line feed between them, cleaned as one style sheet.
std::string cleaned_styles(std::span<const std::string> sheets, Inliner& inliner);

/// One declaration with "px" after unitless lengths and a generic family after font families.
std::string px_declaration(std::string_view declaration);

/// A unitless number with "px" appended; any other token as it is.
std::string px_value(std::string_view token);

/// True when a CSS value, such as an SVG presentation attribute's, would fetch something: a
/// `url(` that is not a reference to an element of the page (`url(#id)`), or an address string
/// of an `image-set(`.
bool fetches_outside(std::string_view value);

/// Interprets CSS backslash escapes.
std::string css_unescape(std::string_view text);

}  // namespace app_lib::quicklook
