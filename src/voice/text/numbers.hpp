#pragma once
// Number words for speech: the readings of cardinals, ordinals, years, times of day and month
// names that the shorthand passes use, and the general signed converter that the lexicon
// package spells numbers with.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace app_lib::voice::text {

/// English cardinal words for any signed 64-bit integer, "minus" before a negative one
/// ("one million two hundred thousand and five").
std::string number_words(std::int64_t n);

/// Cardinal words below one million ("one thousand two hundred and thirty-four"); from one
/// million on, the decimal digits.
std::string cardinal(std::uint64_t n);

/// The ordinal of `cardinal` ("twenty-first", "one hundredth", "1500000th").
std::string ordinal(std::uint64_t n);

/// A year read in pairs where people do ("nineteen oh five", "twenty twenty-five"), else as a
/// cardinal ("two thousand and five").
std::string year(std::uint64_t n);

/// A time of day ("three thirty P M", "midnight"); absent when the time is impossible. The
/// suffix is "am" or "pm" (any case, dots allowed) or none for a 24-hour time.
std::optional<std::string> clock(std::uint64_t hour, std::uint64_t minute,
                                 std::optional<std::string_view> suffix);

/// The full name of a month written in full or abbreviated, trailing dots allowed
/// ("Sept." gives "September"); exact case.
std::optional<std::string> month_name(std::string_view text);

/// The full name of month 1 to 12.
std::optional<std::string> month_name(std::uint64_t month);

}  // namespace app_lib::voice::text
