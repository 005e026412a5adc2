/*
 * Checks how shorthand in running text is rewritten for speech, one test per kind of shorthand.
 * Every test passes its rows to one shared helper, which compares the whole output, so the words
 * around a match are checked as well. Many rows guard against rewriting too much: their input and
 * output are the same.
 */
#include "voice/text/shorthand.hpp"

#include <gtest/gtest.h>

namespace app_lib::voice::text {
namespace {

// Equal text and spoken mean the input must come through untouched.
struct Case {
  const char* text;
  const char* spoken;
};

void expect_spoken(std::initializer_list<Case> cases) {
  // A failure is reported at this line whichever test made the call, so the streamed text is what
  // identifies the row.
  for (const auto& c : cases) EXPECT_EQ(spoken_shorthand(c.text), c.spoken) << c.text;
}

// Matches cover whole words: "tut" expands but "tutor" does not. A leading capital is kept, as in
// "Tuts", and the dot of "approx." goes with the abbreviation.
TEST(SpokenShorthand, Abbreviations) {
  expect_spoken({
      {"Q&A w/ tutor b/c exam", "Q and A with tutor because exam"},
      {"w/o notes", "without notes"},
      {"notes & slides", "notes and slides"},
      {"approx. 3 pages, approx 4 more", "approximately 3 pages, approximately 4 more"},
      {"the avg mark", "the average mark"},
      {"send it pls thx", "send it please thanks"},
      {"lecture/tutorial", "lecture or tutorial"},
      {"and/or", "and or or"},
      {"a/b", "a/b"},
      {"tut and Tuts", "tutorial and Tutorials"},
      {"lec and Lecs", "lecture and Lectures"},
      {"tutor lecturer", "tutor lecturer"},
  });
}

// A weekday expands only beside a date, so "Sat morning" stays. Slashed dates are day first:
// 3/4/25 is the third of April, with 25 read as 2025. A day or month out of range leaves the whole
// match as written, so "32 Mar" keeps even its "Mar".
TEST(SpokenShorthand, WeekdaysAndDates) {
  expect_spoken({
      {"Mon 12 May 2025", "Monday the twelfth of May twenty twenty-five"},
      {"Due Fri, March 7", "Due Friday March the seventh"},
      {"Tue, 3 Mar", "Tuesday the third of March"},
      {"Thurs. 4th June", "Thursday the fourth of June"},
      {"Weds 1 Oct", "Wednesday the first of October"},
      {"Sat morning", "Sat morning"},
      {"mon 3 march", "mon 3 march"},
      {"3rd Sept, 2024", "the third of September twenty twenty-four"},
      {"32 Mar", "32 Mar"},
      {"March 3rd, 2025", "March the third, twenty twenty-five"},
      {"Dec. 25", "December the twenty-fifth"},
      {"March 2025", "March twenty twenty-five"},
      {"Jan 1999", "January nineteen ninety-nine"},
      {"by Mar", "by March"},
      {"mid-Feb", "mid-February"},
      {"End of Nov.", "End of November."},
      {"in May", "in May"},
      {"3/4/25", "the third of April twenty twenty-five"},
      {"31/2/2024", "the thirty-first of February twenty twenty-four"},
      {"13/13/2024", "13/13/2024"},
      {"0/1/2024", "0/1/2024"},
      {"1/1/00", "the first of January two thousand"},
  });
}

// A one-digit hour without a suffix could be morning or evening, so "3:30" gets no A M or P M. Two
// digits mean the 24-hour clock: "09:30" is A M, and "00:00" is midnight where "0:00" is "zero
// o'clock". In "9-11am" the bare start keeps its digit.
TEST(SpokenShorthand, Times) {
  expect_spoken({
      {"9-11am", "9 to eleven A M"},
      {"9am-5pm", "nine A M to five P M"},
      {"9:00-11:30", "nine o'clock to eleven thirty A M"},
      {"10:00-11:30", "ten A M to eleven thirty A M"},
      {"2–4pm", "2 to four P M"},
      {"pages 3-4", "pages 3-4"},
      {"3pm", "three P M"},
      {"3:30 p.m. today", "three thirty P M today"},
      {"12am", "midnight"},
      {"12pm", "midday"},
      {"13pm", "13pm"},
      {"9:75am", "9:75am"},
      {"3:30", "three thirty"},
      {"9:00", "nine o'clock"},
      {"4:05", "four oh five"},
      {"0:00", "zero o'clock"},
      {"00:00", "midnight"},
      {"15:45", "three forty-five P M"},
      {"09:30", "nine thirty A M"},
      {"25:00", "25:00"},
      {"7:60", "7:60"},
  });
}

// Amounts follow the cardinal wording, so a million and a half dollars keeps its digits but loses
// its commas. Cents after dollars are a bare number; the word "cents" appears only when there are
// no dollars. Percentages keep their digits, and a space before the sign is absorbed.
TEST(SpokenShorthand, MoneyAndPercentages) {
  expect_spoken({
      {"$0.01", "one cent"},
      {"$0.50", "fifty cents"},
      {"$1.05", "one dollar five"},
      {"$3.50", "three dollars fifty"},
      {"$5.00", "five dollars"},
      {"$1,000", "one thousand dollars"},
      {"$1,500,000", "1500000 dollars"},
      {"A$1", "one Australian dollar"},
      {"AU$20", "twenty Australian dollars"},
      {"US$2", "two U S dollars"},
      {"$99999999999999999999999", "zero dollars"},
      {"50%", "50 percent"},
      {"12.5 %", "12.5 percent"},
  });
}

// Units keep the digits as typed, even "01", and gain a space if there was none. Only semesters
// one and two are expanded here, so "S3" stays.
TEST(SpokenShorthand, SemestersAndUnitsOfTime) {
  expect_spoken({
      {"S1", "semester one"},
      {"Sem 2", "semester two"},
      {"Sem.1", "semester one"},
      {"S3", "S3"},
      {"2hrs", "2 hours"},
      {"1 min", "1 minute"},
      {"01 hr", "01 hour"},
      {"30secs", "30 seconds"},
      {"10 mins", "10 minutes"},
  });
}

// Digits of other scripts match the Unicode-aware classes but are not numbers: amounts and
// years read as zero, days, months, hours and minutes make the match stay as written.
TEST(SpokenShorthand, DigitsOfOtherScripts) {
  // One unreadable part can hold back the rest: in the third row the Latin year stays as typed
  // because the day and month do not parse, and in the last "Mar" is not expanded.
  expect_spoken({
      {"$٥", "zero dollars"},
      {"12 May ٢٠٢٥", "the twelfth of May zero"},
      {"٣/٤/2025", "٣/٤/2025"},
      {"٣pm", "٣pm"},
      {"٣:٣٠", "٣:٣٠"},
      {"٣ Mar", "٣ Mar"},
  });
}

}  // namespace
}  // namespace app_lib::voice::text
