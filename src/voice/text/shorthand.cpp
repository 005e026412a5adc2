/*
 * Turns written shorthand into spoken words by sending the text through a chain of passes, nearly
 * all of them one constant pattern with a callback that appends the replacement. Each pass returns
 * a whole new text, so a later pass sees the words an earlier one wrote, and the order of the
 * calls in spoken_shorthand is part of the behaviour. Where a callback finds a day, month or time
 * it cannot read, it appends the match as written, which leaves it open to the passes that follow.
 */
#include "voice/text/shorthand.hpp"

#include <array>
#include <utility>

#include "voice/text/numbers.hpp"
#include "voice/text/pattern.hpp"
#include "voice/text/unicode.hpp"

namespace app_lib::voice::text {
namespace {

// A capture group of month names and abbreviations with an optional dot after it. Longer
// names come after the abbreviations, so a pattern that needs a whole word backtracks into
// them.
const std::string kMonths =
    "(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sept|Sep|Oct|Nov|Dec|January|February|March|April|June|"
    "July|August|September|October|November|December)\\.?";

// The lookup is exact and case-sensitive once trailing dots are gone; an unknown key comes back as
// it was passed, dots included.
std::string_view weekday(std::string_view abbreviation) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 11> kDays = {{
      {"Mon", "Monday"},
      {"Tues", "Tuesday"},
      {"Tue", "Tuesday"},
      {"Wed", "Wednesday"},
      {"Thurs", "Thursday"},
      {"Thur", "Thursday"},
      {"Thu", "Thursday"},
      {"Fri", "Friday"},
      {"Sat", "Saturday"},
      {"Sun", "Sunday"},
      {"Weds", "Wednesday"},
  }};
  std::string_view key = abbreviation;
  while (!key.empty() && key.back() == '.') key.remove_suffix(1);
  for (auto [abbr, day] : kDays) {
    if (key == abbr) return day;
  }
  return abbreviation;
}

// A day of the month from its digits, when it can be one.
std::optional<std::uint64_t> day_of_month(std::string_view digits) {
  // parse_number takes ASCII digits only, so digits of other scripts that \d lets through end up
  // absent here.
  auto d = parse_number(digits);
  if (!d || *d < 1 || *d > 31) return std::nullopt;
  return d;
}

std::string weekdays(std::string_view text) {
  // The second group demands a digit or a month after the day name, so "Sat down" is left alone.
  // What it took is put back by the callback: in "Mon, 12" only the "1" is matched, the "2" is
  // copied as unmatched text, and the result is "Monday 12".
  static const Pattern re("\\b(Mon|Tues|Tue|Weds|Wed|Thurs|Thur|Thu|Fri|Sat|Sun)\\.?,?\\s+(\\d|" +
                          kMonths + ")");
  return re.replace(text, [](const Match& m, std::string& out) {
    (out += weekday(m[1])) += ' ';
    out += m[2];
  });
}

std::string day_month_year(std::string_view text) {
  // kMonths brings a capture group of its own, so the groups are day, month and year; another
  // group inside kMonths would shift the numbers in each callback that uses it. The closing \b
  // forces the backtracking from "Mar" to "March" when the full name is written.
  static const Pattern re("\\b(\\d{1,2})(?:st|nd|rd|th)?\\s+" + kMonths + "(?:,?\\s+(\\d{4}))?\\b");
  return re.replace(text, [](const Match& m, std::string& out) {
    auto d = day_of_month(m[1]);
    auto month = month_name(m[2]);
    if (!d || !month) return void(out += m[0]);
    out += "the " + ordinal(*d) + " of " + *month;
    if (auto y = m.group(3)) out += " " + year(parse_number(*y).value_or(0));
  });
}

std::string month_day_year(std::string_view text) {
  // The \b after the day keeps "Mar 2024" from being read as the 20th of March: two digits
  // followed by more digits do not match, and the text is left for month_year.
  static const Pattern re("\\b" + kMonths +
                          "\\s+(\\d{1,2})(?:st|nd|rd|th)?\\b(?:,?\\s+(\\d{4})\\b)?");
  return re.replace(text, [](const Match& m, std::string& out) {
    auto month = month_name(m[1]);
    auto d = day_of_month(m[2]);
    if (!d || !month) return void(out += m[0]);
    out += *month + " the " + ordinal(*d);
    if (auto y = m.group(3)) out += ", " + year(parse_number(*y).value_or(0));
  });
}

std::string month_year(std::string_view text) {
  static const Pattern re("\\b" + kMonths + "\\s+(\\d{4})\\b");
  return re.replace(text, [](const Match& m, std::string& out) {
    auto month = month_name(m[1]);
    if (!month) return void(out += m[0]);
    out += *month + " " + year(parse_number(m[2]).value_or(0));
  });
}

std::string relative_months(std::string_view text) {
  // Only the lead word ignores case; the month must be capitalised. "May" is not listed, being a
  // full name already. The separator has its own group, so the hyphen of "mid-Sep" is kept.
  static const Pattern re(
      "(?i:\\b(in|by|until|till|from|since|before|after|of|early|mid|late|this|next|last|end "
      "of|start of))([\\s-])(Jan|Feb|Mar|Apr|Jun|Jul|Aug|Sept|Sep|Oct|Nov|Dec)\\.?\\b");
  return re.replace(text, [](const Match& m, std::string& out) {
    out += m[1];
    out += m[2];
    out += month_name(m[3]).value_or(std::string(m[3]));
  });
}

std::string numeric_dates(std::string_view text) {
  static const Pattern re("\\b(\\d{1,2})/(\\d{1,2})/(\\d{4}|\\d{2})\\b");
  return re.replace(text, [](const Match& m, std::string& out) {
    // The day comes first: "3/4/24" has day 3 and month 4. When month_name gives nothing for the
    // second number, the date stays as written.
    auto d = day_of_month(m[1]);
    auto month_number = parse_number(m[2]);
    auto month = month_number ? month_name(*month_number) : std::nullopt;
    if (!d || !month) return void(out += m[0]);
    std::uint64_t y = parse_number(m[3]).value_or(0);
    // Two-digit years belong to this century: 24 becomes 2024.
    if (code_points(m[3]) == 2) y += 2000;
    out += "the " + ordinal(*d) + " of " + *month + " " + year(y);
  });
}

std::string time_ranges(std::string_view text) {
  static const Pattern re(
      "\\b(\\d{1,2}(?::\\d{2})?\\s?(?i:[ap]\\.?m\\.?)?)\\s?[-–]\\s?(\\d{1,2}(?::\\d{2})?\\s?(?i:["
      "ap]"
      "\\.?m\\.?)?)\\b");
  return re.replace(text, [](const Match& m, std::string& out) {
    auto timeish = [](std::string_view side) {
      return side.find_first_of(":mM") != std::string_view::npos;
    };
    // The pattern also matches plain number ranges, so at least one side must show a colon or an
    // "m": "3-4" stays, while "9-11am" becomes "9 to 11am".
    if (!timeish(m[1]) && !timeish(m[2])) return void(out += m[0]);
    out += m[1];
    out += " to ";
    out += m[2];
  });
}

std::string am_pm_times(std::string_view text) {
  static const Pattern re("(?i)\\b(\\d{1,2})(?::(\\d{2}))?\\s?([ap])\\.?m\\b\\.?");
  return re.replace(text, [](const Match& m, std::string& out) {
    auto hour = parse_number(m[1]);
    // A missing minute group means the full hour, whereas minutes that are written but cannot be
    // parsed leave this empty and the match unchanged.
    auto minute = m.group(2) ? parse_number(*m.group(2)) : std::optional<std::uint64_t>(0);
    std::string_view suffix = (m[3] == "p" || m[3] == "P") ? "pm" : "am";
    auto reading = hour && minute ? clock(*hour, *minute, suffix) : std::nullopt;
    out += reading ? std::string_view(*reading) : m[0];
  });
}

std::string clock_times(std::string_view text) {
  // Must run after am_pm_times: in "3:30 pm" this pattern would take the "3:30" and leave the "pm"
  // behind.
  static const Pattern re("\\b(\\d{1,2}):(\\d{2})\\b");
  return re.replace(text, [](const Match& m, std::string& out) {
    auto hour = parse_number(m[1]);
    auto minute = parse_number(m[2]);
    if (!hour || !minute) return void(out += m[0]);
    if (m[1].size() == 1) {
      // A one-digit hour is read without A M or P M: "3:30" is as likely afternoon as morning.
      if (*minute >= 60) return void(out += m[0]);
      out += cardinal(*hour);
      if (*minute == 0) {
        out += " o'clock";
      } else {
        // Minutes from 1 to 9 get an "oh", so "3:05" is put together from cardinal(3), " oh " and
        // cardinal(5).
        out += (*minute < 10 ? " oh " : " ") + cardinal(*minute);
      }
      return;
    }
    auto reading = clock(*hour, *minute, std::nullopt);
    out += reading ? std::string_view(*reading) : m[0];
  });
}

std::string money(std::string_view text) {
  // The alternative with thousands commas is tried first, so "$1,250.50" gives "1,250" and "50";
  // with plain digits first the match could stop after the "1".
  static const Pattern re("(?:\\b(US|AU|A))?\\$(\\d{1,3}(?:,\\d{3})+|\\d+)(?:\\.(\\d{2}))?\\b");
  return re.replace(text, [](const Match& m, std::string& out) {
    auto code = m.group(1);
    // "A" and "AU" both mean Australian dollars; with no code the currency is just "dollar".
    std::string currency = !code ? "dollar" : *code == "US" ? "U S dollar" : "Australian dollar";
    std::uint64_t amount = parse_number(replace_all(m[2], ",", "")).value_or(0);
    std::string unit = amount == 1 ? currency : currency + "s";
    std::optional<std::uint64_t> cents;
    if (auto written = m.group(3)) cents = parse_number(*written).value_or(0);
    // Zero cents are dropped, so "$5.00" reads like "$5". With no whole dollars only the cents are
    // spoken: "$0.50" takes the branch below with 50 and the plural "cents".
    if (cents && *cents != 0) {
      if (amount == 0) {
        out += cardinal(*cents) + (*cents == 1 ? " cent" : " cents");
      } else {
        out += cardinal(amount) + " " + unit + " " + cardinal(*cents);
      }
      return;
    }
    out += cardinal(amount) + " " + unit;
  });
}

std::string percent(std::string_view text) {
  // The digits stay as they are, decimals included: "2.5 %" becomes "2.5 percent".
  static const Pattern re("(\\d+(?:\\.\\d+)?)\\s?%");
  return re.replace(text, [](const Match& m, std::string& out) { (out += m[1]) += " percent"; });
}

std::string semesters(std::string_view text) {
  // The closing \b keeps "S12" from being read as semester one followed by a 2.
  static const Pattern re("\\b(?:S|Sem\\.?\\s?)([12])\\b");
  return re.replace(text, [](const Match& m, std::string& out) {
    out += "semester " + cardinal(m[1] == "1" ? 1 : 2);
  });
}

std::string units_of_time(std::string_view text) {
  static const Pattern re("\\b(\\d+)\\s?(hrs?|mins?|secs?)\\b");
  return re.replace(text, [](const Match& m, std::string& out) {
    std::string_view unit = m[2];
    (out += m[1]) += ' ';
    out += unit[0] == 'h' ? "hour" : unit[0] == 'm' ? "minute" : "second";
    // The plural follows the number, not the written "s": "1 hrs" gives "1 hour" and "30min" gives
    // "30 minutes". A number that cannot be parsed compares unequal to 1 and takes the plural.
    if (parse_number(m[1]) != 1u) out += 's';
  });
}

std::string slash_pairs(std::string_view text) {
  // Each side needs two letters or more, so "A/B" and number fractions stay as written.
  static const Pattern re("\\b([A-Za-z]{2,})/([A-Za-z]{2,})\\b");
  return re.replace(text, [](const Match& m, std::string& out) {
    out += m[1];
    out += " or ";
    out += m[2];
  });
}

// "tut" and "lec" with an optional plural "s", keeping the capital of the first letter.
std::string class_words(std::string_view text, const Pattern& re, std::string_view rest) {
  return re.replace(text, [rest](const Match& m, std::string& out) {
    out += m[1];
    out += rest;
    // The match holds at least three letters, so back() has a character to read. "Tuts" becomes
    // "T", "utorial" and "s".
    if (m[0].back() == 's') out += 's';
  });
}

std::string substitute(std::string text,
                       std::initializer_list<std::pair<std::string_view, std::string_view>> pairs) {
  // The pairs are applied in turn, so a later pair also searches what an earlier one inserted.
  for (auto [find, with] : pairs) text = replace_all(text, find, with);
  return text;
}

}  // namespace

std::string spoken_shorthand(std::string_view input) {
  static const Pattern tutorials("\\b([Tt])uts?\\b");
  static const Pattern lectures("\\b([Ll])ecs?\\b");
  // Repair comes first because Pattern::replace copies everything from ill-formed UTF-8 onwards
  // unchanged, so one bad byte would stop the rewrites behind it.
  std::string text =
      substitute(valid_utf8(input),
                 {{"w/o ", "without "}, {"w/ ", "with "}, {"b/c", "because"}, {"Q&A", "Q and A"}});
  // Weekdays go before the dates: once "3 Mar" has become "the ... of March", the "Mon" in front
  // of it is no longer followed by a digit or a month and would not be expanded.
  text = weekdays(text);
  text = day_month_year(text);
  text = month_day_year(text);
  // After the two full-date passes, since it would otherwise take the month and year out of "3 Mar
  // 2024" and leave the day on its own.
  text = month_year(text);
  text = relative_months(text);
  text = numeric_dates(text);
  // Ranges go before single times, so "9-11am" keeps its bare "9" and reads "9 to eleven A M".
  text = time_ranges(text);
  text = am_pm_times(text);
  text = clock_times(text);
  text = money(text);
  text = percent(text);
  text = semesters(text);
  text = units_of_time(text);
  text = slash_pairs(text);
  text = class_words(text, tutorials, "utorial");
  text = class_words(text, lectures, "ecture");
  // The spaces in these pairs act as word boundaries: "R&D" keeps its ampersand because only " & "
  // is replaced.
  return substitute(std::move(text), {{" & ", " and "},
                                      {"approx. ", "approximately "},
                                      {"approx ", "approximately "},
                                      {" avg ", " average "},
                                      {" pls ", " please "},
                                      {" thx", " thanks"}});
}

}  // namespace app_lib::voice::text
