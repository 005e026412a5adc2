#pragma once
// The documents generated at build time and linked into the library.
#include <string_view>

namespace lexiphon::data {

std::string_view us_gold();
std::string_view us_silver();
std::string_view gb_gold();
std::string_view gb_silver();
std::string_view weights();
std::string_view classes();
std::string_view tags();

}  // namespace lexiphon::data
