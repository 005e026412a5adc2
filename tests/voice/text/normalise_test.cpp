/*
 * Pins down the text that normalise hands to speech and what remove_emoji strips, mostly as tables
 * of input and expected output run through one helper. The early tests take one family of rules at
 * a time, and a whole line then checks that they work together. The rest cover digits of other
 * scripts, broken UTF-8, running time on hostile shapes and use from several threads.
 */
#include "voice/text/normalise.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "voice/text/emoji.hpp"

namespace app_lib::voice::text {
namespace {

struct Case {
  std::string text;
  std::string spoken;
};

// Uses EXPECT, so one wrong row does not hide the rest, and prints the input to tell which row
// failed.
void expect_normalised(const std::vector<Case>& cases) {
  for (const auto& c : cases) EXPECT_EQ(normalise(c.text), c.spoken) << c.text;
}

// Several rows mark limits: six hashes make a heading and a seventh stays, a dash needs a space to
// be a bullet, and one underscore between lower-case words becomes a space while the other
// underscore rows close up.
TEST(Normalise, Markdown) {
  expect_normalised({
      {"[the notes](x) and https://example.org/a?b=1", "the notes and the link"},
      {"```js\nconst a = 1;\n```", ""},
      {"Before ```\ncode\n``` after", "Before after"},
      {"See ![diagram](d.png)", "See !diagram"},
      {"As shown [3] and [2, 5].", "As shown and ."},
      {"## Heading\n- item one\n- item two", "Heading item one item two"},
      {"   ### Deep\n", "Deep"},
      {"####### seven", "# seven"},
      {"* star\n+ plus\n• dot\n1. first\n2) second", "star plus dot first second"},
      {"-not a bullet", "-not a bullet"},
      {"**bold** and _italic_ and ~~struck~~", "bold and italic and struck"},
      {"run `npm test`", "run npm test"},
      {"snake_case", "snake case"},
      {"three_part_name", "threepartname"},
      {"Snake_case", "Snakecase"},
  });
}

// A code is read only with capitals and exactly four digits, in pairs: 2123 is twenty-one
// twenty-three, and 1005 takes an "oh". With a leading zero it is read as one number. An ordinal
// follows its number and not its suffix, so 3th gives third.
TEST(Normalise, StudyShorthand) {
  expect_normalised({
      {"TODO: finish", "to do: finish"},
      {"To-do list", "to do list"},
      {"todos", "todos"},
      {"QXWV2123", "QXWV twenty-one twenty-three"},
      {"QXWV1005", "QXWV ten oh five"},
      {"QXWV1100", "QXWV eleven hundred"},
      {"QXWV2000", "QXWV two thousand"},
      {"QXWV0123", "QXWV one hundred and twenty-three"},
      {"QXWV0005", "QXWV five"},
      {"qxwv2123", "qxwv2123"},
      {"QXWV21234", "QXWV21234"},
      {"the 21st", "the twenty-first"},
      {"the 3th", "the third"},
      {"the 1000000th", "the 1000000th"},
      {"wk 3 and Wk3 and wk12", "week 3 and week 3 and week 12"},
      {"week 3", "week 3"},
  });
}

// Dashes become a comma between words, but an en dash between digits is a range and stays.
TEST(Normalise, FixedSubstitutions) {
  expect_normalised({
      {"e.g. this, i.e. that, etc.", "for example this, that is that, et cetera"},
      {"A vs. B", "A versus B"},
      {"A vs B", "A versus B"},
      {"input → output", "input to output"},
      {"≈3", "about 3"},
      {"3 ± 1", "3 plus or minus 1"},
      {"A — B", "A, B"},
      {"A—B", "A, B"},
      {"A – B", "A, B"},
      {"pages 3–4", "pages 3–4"},
  });
}

// The joined family emoji must go as a unit, joiners included, and the gap left behind closes to
// one space.
TEST(Normalise, EmojiAndWhiteSpace) {
  expect_normalised({
      {"Great job 🎉✅", "Great job"},
      {"Love ❤️ it", "Love it"},
      {"family 👩‍👩‍👧 photo", "family photo"},
      {"café ★ naïve", "café naïve"},
      {" \t\n\u00A0\u3000 ", ""},
      {"", ""},
      {"one\ttwo\r\nthree\u2028four", "one two three four"},
  });
}

TEST(Normalise, AWholeLine) {
  EXPECT_EQ(normalise("**Tue 3 Mar**: QXWV2123 lec at 9-11am [1]"),
            "Tuesday the third of March: QXWV twenty-one twenty-three lecture at 9 to eleven A M");
}

// Digits of other scripts are digits to the patterns but not numbers, so they read as zero.
TEST(Normalise, DigitsOfOtherScriptsReadAsZero) {
  // The week row copies its digit through, while the other two convert theirs to a number and so
  // get zero.
  expect_normalised({
      {"QXWV١٢٣٤", "QXWV zero"},
      {"the ٣rd", "the zeroth"},
      {"wk ٣", "week ٣"},
  });
}

TEST(Normalise, IllFormedUtf8IsReplacedNotFatal) {
  // C3 opens a two-byte sequence that the space cannot complete. Only that byte is replaced and
  // the space survives.
  EXPECT_EQ(normalise("bad \xC3 byte"), "bad \xEF\xBF\xBD byte");
  EXPECT_EQ(normalise("\xFF\xFE"), "\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(Normalise, LongAndRepetitiveInputsFinishQuickly) {
  const std::size_t n = 200'000;
  // Long runs and openers that are never closed, the shapes that make a backtracking pattern slow
  // or deep.
  const std::vector<std::string> inputs = {
      std::string(n, 'a'),
      std::string(n, '['),
      std::string(n, '1'),
      std::string(n, '`'),
      "```" + std::string(n, 'x'),
      [&] {
        std::string s;
        while (s.size() < n) s += "[x](";
        return s;
      }(),
      [&] {
        std::string s;
        while (s.size() < n) s += "١";
        return s;
      }(),
  };
  for (const auto& input : inputs) {
    auto start = std::chrono::steady_clock::now();
    std::string out = normalise(input);
    auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 2.0) << input.substr(0, 8);
    // Output may exceed the input by 16 bytes at most, so no rule may multiply a long run.
    EXPECT_LE(out.size(), input.size() + 16) << input.substr(0, 8);
  }
}

TEST(Normalise, GivesTheSameAnswerOnManyThreadsAtOnce) {
  const std::string text = "**Tue 3 Mar**: QXWV2123 lec at 9-11am [1] 🎉 $3.50 wk 4";
  // Computed before the threads start, as the single-threaded answer to compare with.
  const std::string expected = normalise(text);
  std::vector<std::thread> threads;
  // One slot per thread, sized in advance, so the counts need no lock.
  std::vector<int> mismatches(8, 0);
  for (int t = 0; t < 8; ++t) {
    // t is captured by value because the loop changes it while the threads run.
    threads.emplace_back([&, t] {
      for (int i = 0; i < 200; ++i) mismatches[t] += normalise(text) != expected;
    });
  }
  for (auto& thread : threads) thread.join();
  for (int m : mismatches) EXPECT_EQ(m, 0);
}

// Unlike normalise, this leaves the space before a removed emoji alone.
TEST(RemoveEmoji, KeepsEverythingElseInPlace) {
  EXPECT_EQ(remove_emoji("Great job 👍✨"), "Great job ");
  EXPECT_EQ(remove_emoji("\u2764\uFE0F"), "");
  EXPECT_EQ(remove_emoji("a\u200Db"), "ab");
  // Tests both edges of two ranges: 2600 to 27BF and 1F000 to 1FAFF go, and the code points just
  // outside them stay.
  EXPECT_EQ(remove_emoji("\u25FF\u2600\u27BF\u27C0 \U0001EFFF\U0001F000\U0001FAFF\U0001FB00"),
            "\u25FF\u27C0 \U0001EFFF\U0001FB00");
}

}  // namespace
}  // namespace app_lib::voice::text
