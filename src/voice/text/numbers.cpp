/*
 * Builds English readings from small word tables. A recursive core splits a number at its largest
 * scale and reads the quotient and the remainder in turn; the cardinal reading puts a ceiling of
 * one million on that core, and ordinals, years and clock times are composed from the cardinal
 * reading. Impossible times and unknown months give an empty optional instead of text.
 */
#include "voice/text/numbers.hpp"

#include <array>
#include <utility>

namespace app_lib::voice::text {
namespace {

constexpr std::array<std::string_view, 20> kUnits = {
    "zero",     "one",     "two",     "three",     "four",     "five",    "six",
    "seven",    "eight",   "nine",    "ten",       "eleven",   "twelve",  "thirteen",
    "fourteen", "fifteen", "sixteen", "seventeen", "eighteen", "nineteen"};
// The two empty entries are never read, because numbers below 20 come from kUnits and n / 10 is at
// least 2 by then.
constexpr std::array<std::string_view, 10> kTens = {
    "", "", "twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty", "ninety"};

constexpr std::array<std::string_view, 12> kMonths = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};

// The scales past a thousand, short scale; 2^64 is below a sextillion.
constexpr std::array<std::pair<std::uint64_t, std::string_view>, 5> kScales = {{
    {1'000'000'000'000'000'000ULL, "quintillion"},
    {1'000'000'000'000'000ULL, "quadrillion"},
    {1'000'000'000'000ULL, "trillion"},
    {1'000'000'000ULL, "billion"},
    {1'000'000ULL, "million"},
}};

std::string words(std::uint64_t n) {
  if (n < 20) return std::string(kUnits[n]);
  if (n < 100) {
    std::string w(kTens[n / 10]);
    if (n % 10 != 0) (w += '-') += kUnits[n % 10];
    return w;
  }
  if (n < 1000) {
    std::string w = std::string(kUnits[n / 100]) + " hundred";
    if (n % 100 != 0) w += " and " + words(n % 100);
    return w;
  }
  std::uint64_t scale = 1000;
  std::string_view name = "thousand";
  // The table runs from largest to smallest, so the first scale that fits is the right one; below
  // a million none fits and "thousand" stays.
  for (auto [size, scale_name] : kScales) {
    if (n >= size) {
      scale = size;
      name = scale_name;
      break;
    }
  }
  std::string w = words(n / scale) + " " + std::string(name);
  std::uint64_t rest = n % scale;
  if (rest == 0) return w;
  // 45,012 splits into 45 and 12 and reads "forty-five thousand and twelve". A rest of 112 follows
  // a plain space, since its own reading already holds the "and".
  return w + (rest < 100 ? " and " : " ") + words(rest);
}

// "twenty twenty-three", "ten oh five", "eleven hundred": a number read as two pairs.
std::string paired(std::uint64_t hi, std::uint64_t lo) {
  if (lo == 0) return cardinal(hi) + " hundred";
  if (lo < 10) return cardinal(hi) + " oh " + cardinal(lo);
  return cardinal(hi) + " " + cardinal(lo);
}

}  // namespace

std::string number_words(std::int64_t n) {
  if (n >= 0) return words(static_cast<std::uint64_t>(n));
  // The magnitude of the lowest value does not fit a signed 64-bit integer.
  return "minus " + words(0 - static_cast<std::uint64_t>(n));
}

std::string cardinal(std::uint64_t n) {
  if (n >= 1'000'000) return std::to_string(n);
  return words(n);
}

std::string ordinal(std::uint64_t n) {
  std::string w = cardinal(n);
  // Only the last word changes: "twenty-one" splits into "twenty-" and "one". With no separator,
  // as in "twelve" or a string of digits, the whole reading is the last word.
  std::size_t cut = w.find_last_of(" -");
  std::size_t split = cut == std::string::npos ? 0 : cut + 1;
  std::string prefix = w.substr(0, split);
  std::string last = w.substr(split);
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 7> kIrregular = {{
      {"one", "first"},
      {"two", "second"},
      {"three", "third"},
      {"five", "fifth"},
      {"eight", "eighth"},
      {"nine", "ninth"},
      {"twelve", "twelfth"},
  }};
  for (auto [word, nth] : kIrregular) {
    if (last == word) return prefix + std::string(nth);
  }
  if (!last.empty() && last.back() == 'y') return prefix + last.substr(0, last.size() - 1) + "ieth";
  return prefix + last + "th";
}

std::string year(std::uint64_t n) {
  // Leaving 2000 to the cardinal keeps it from being paired as "twenty hundred"; 1900 does pair,
  // as "nineteen hundred".
  if ((n >= 2000 && n <= 2009) || n < 1100 || n >= 2100) return cardinal(n);
  return paired(n / 100, n % 100);
}

std::optional<std::string> clock(std::uint64_t hour, std::uint64_t minute,
                                 std::optional<std::string_view> suffix) {
  if (minute > 59) return std::nullopt;
  std::uint64_t h24 = hour;
  if (suffix) {
    std::string s;
    for (char c : *suffix) {
      if (c == '.') continue;
      s += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    if (hour < 1 || hour > 12) return std::nullopt;
    if (s == "pm") {
      h24 = hour == 12 ? 12 : hour + 12;
    } else if (s == "am") {
      // On the 12-hour clock 12 comes before 1, so 12 am becomes hour 0 while 12 pm stays 12.
      h24 = hour == 12 ? 0 : hour;
    } else {
      return std::nullopt;
    }
  } else if (hour > 23) {
    return std::nullopt;
  }
  if (h24 == 0 && minute == 0) return "midnight";
  if (h24 == 12 && minute == 0) return "midday";
  // Hours 0 and 12 both leave remainder 0 and read as twelve: 0:30 gives "twelve thirty A M".
  std::uint64_t h12 = h24 % 12 == 0 ? 12 : h24 % 12;
  std::string reading = cardinal(h12);
  if (minute >= 1 && minute <= 9) {
    reading += " oh " + cardinal(minute);
  } else if (minute >= 10) {
    reading += " " + cardinal(minute);
  }
  return reading + (h24 < 12 ? " A M" : " P M");
}

std::optional<std::string> month_name(std::string_view text) {
  while (!text.empty() && text.back() == '.') text.remove_suffix(1);
  if (text.empty()) return std::nullopt;
  for (std::size_t i = 0; i < kMonths.size(); ++i) {
    std::string_view full = kMonths[i];
    bool abbreviation = text.size() == 3 && full.substr(0, 3) == text;
    // Index 8 is September, whose four-letter "Sept" the three-letter rule misses.
    if (text == full || abbreviation || (i == 8 && text == "Sept")) return std::string(full);
  }
  return std::nullopt;
}

std::optional<std::string> month_name(std::uint64_t month) {
  // Month 0 must be turned away before the lookup, where the unsigned month - 1 would wrap far
  // past the table.
  if (month < 1 || month > 12) return std::nullopt;
  return std::string(kMonths[month - 1]);
}

}  // namespace app_lib::voice::text
