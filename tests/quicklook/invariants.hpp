#pragma once
// What must hold of every preview page, judged by a standards-conformant HTML parser and a CSS
// tokenizer that follows the style engine's rules, not by the filter's own reading.
#include <string>
#include <string_view>
#include <vector>

#include "quicklook/sanitize.hpp"

namespace quicklook_test {

/// The page the renderer builds around a filtered document (base styles included).
std::string page_of(const app_lib::quicklook::Parsed& parsed, app_lib::quicklook::Inliner& inliner);

/// Each way the page could fetch or run something; empty when there is none. `style_elements`
/// is the number of `style` elements the page itself writes.
std::vector<std::string> breaches(std::string_view html, int style_elements);

/// The same for style text, as a sheet or as a `style` attribute's value.
std::vector<std::string> css_breaches(std::string_view css);

/// The same for a presentation attribute's value, where only url(#id) may stand.
std::vector<std::string> value_breaches(std::string_view value);

/// The invariant checker's own test of an outside address.
bool outside_address(std::string_view value);

}  // namespace quicklook_test
