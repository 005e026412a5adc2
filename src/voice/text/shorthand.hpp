#pragma once
#include <string>
#include <string_view>

namespace app_lib::voice::text {

/// Dates (day first), times, money, percentages, semesters, units of time, tutorials, lectures
/// and a few abbreviations rewritten as the words a speaker says. A value that cannot be read
/// (a day of 32, "13pm") is left as written.
std::string spoken_shorthand(std::string_view text);

}  // namespace app_lib::voice::text
