#pragma once
#include <string>
#include <string_view>

namespace app_lib::voice::text {

/// Any text to be read aloud (Markdown included) as plain prose for the phonemiser: code,
/// link targets, citation markers, Markdown marks and emoji go, study shorthand is spelled
/// out, and white space becomes single spaces with none at either end.
std::string normalise(std::string_view text);

}  // namespace app_lib::voice::text
