/*
 * Tests the letter-to-sound rules that read a word with no dictionary at all. A word is reduced to
 * its lowercase ASCII letters, to_units turns those into phoneme units for one accent, stress
 * picks a vowel from the spelling's ending, and word joins it all into one string with the mark
 * before that vowel. The stages are tested alone as well as through word, so a wrong reading can
 * be traced to the stage that caused it.
 */
#include "voice/lts/lts.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace app_lib::voice::lts {
namespace {

// One spelling with its expected reading in each accent. Both are written out even where they
// agree, so a rule that leaks from one accent into the other shows up.
struct Case {
  const char* word;
  const char* american;
  const char* british;
};

TEST(LtsWord, ReadsWordsInBothAccents) {
  const Case cases[] = {
      {"make", "mˈAk", "mˈAk"},
      {"ate", "ˈæt", "ˈat"},
      {"hope", "hˈOp", "hˈQp"},
      {"nation", "nˈæʃən", "nˈaʃən"},
      {"matter", "mˈætɜɹ", "mˈatɜː"},
      {"city", "sˈɪti", "sˈɪti"},
      {"knight", "nˈIt", "nˈIt"},
      {"gem", "ɡˈɛm", "ɡˈɛm"},
      {"rhythm", "ɹhˈɪθm", "ɹhˈɪθm"},
      {"visit", "vˈɪzɪt", "vˈɪzɪt"},
      {"bitten", "bˈɪtən", "bˈɪtən"},
      {"banana", "bˈænənə", "bˈanənə"},
      // Chunks, and "que" only at the end.
      {"picture", "pˈɪkʧəɹ", "pˈɪkʧəɹ"},
      {"musician", "məzˈɪʃən", "məzˈɪʃən"},
      {"weight", "wˈAt", "wˈAt"},
      {"thought", "θˈɔt", "θˈɔt"},
      {"school", "skˈul", "skˈul"},
      {"christ", "kɹˈɪst", "kɹˈɪst"},
      {"unique", "ˈʌnɪk", "ˈʌnɪk"},
      {"sigh", "sˈI", "sˈI"},
      {"catch", "kˈæʧ", "kˈaʧ"},
      // Pairs.
      {"chlorine", "klˈɑɹIn", "klˈɒɹIn"},
      {"chin", "ʧˈɪn", "ʧˈɪn"},
      {"wrap", "ɹˈæp", "ɹˈap"},
      {"psalm", "sˈælm", "sˈalm"},
      {"snow", "snˈO", "snˈQ"},
      {"town", "tˈWn", "tˈWn"},
      {"new", "njˈu", "njˈu"},
      {"boat", "bˈOt", "bˈQt"},
      {"car", "kˈɑɹ", "kˈɑː"},
      {"arid", "ˈæɹɪd", "ˈaɹɪd"},
      {"queen", "kwˈin", "kwˈin"},
      {"boy", "bˈY", "bˈY"},
      // Single letters.
      {"yes", "jˈɛs", "jˈɛs"},
      {"box", "bˈɑks", "bˈɒks"},
      {"cell", "sˈɛl", "sˈɛl"},
      {"page", "pˈAʤ", "pˈAʤ"},
      {"jam", "ʤˈæm", "ʤˈam"},
      // Stress from the suffix list.
      {"biology", "bˈɪələʤi", "bˈɪələʤi"},
      {"electric", "əlˈɛktɹɪk", "əlˈɛktɹɪk"},
      {"magical", "mˈæʤɪkəl", "mˈaʤɪkəl"},
      {"tonsilitis", "tənsˈɪlɪtɪs", "tənsˈɪlɪtɪs"},
  };
  for (const auto& c : cases) {
    // The flag selects British, so false gives the American column.
    EXPECT_EQ(word(c.word, false), c.american) << c.word;
    EXPECT_EQ(word(c.word, true), c.british) << c.word;
  }
}

TEST(LtsWord, TakesOnlyTheAsciiLettersOfTheWord) {
  EXPECT_EQ(word("Make", false), "mˈAk");
  EXPECT_EQ(word("don't-stop", false), word("dontstop", false));
  // With no ASCII letter left the result is empty rather than an error, and callers have to treat
  // an empty string as unread.
  EXPECT_EQ(word("1234", false), "");
  EXPECT_EQ(word("!?", true), "");
  EXPECT_EQ(word("", false), "");
  EXPECT_EQ(word("ñ", false), "");
}

TEST(LtsUnits, NationHasFiveUnitsAndAReducibleSuffix) {
  const std::vector<Unit> expected = {
      {"n", false, false}, {"æ", true, false},  {"ʃ", false, false},
      {"ə", true, false},  {"n", false, false},
  };
  // The first flag of a unit marks a vowel.
  EXPECT_EQ(to_units("nation", false), expected);
  // The result counts vowels, not units: 0 means æ, though æ is the second unit. This is why word
  // gives "nˈæʃən" with the mark after the n.
  EXPECT_EQ(stress(expected, "nation"), 0u);
}

TEST(LtsStress, FollowsTheSuffixList) {
  // Only the number of vowels and the spelling matter to stress, so every unit can be the same
  // vowel.
  auto vowels = [](std::size_t count) {
    std::vector<Unit> units;
    for (std::size_t i = 0; i < count; ++i) units.push_back({"ɪ", true, false});
    return units;
  };
  // Without a vowel there is nothing to stress, which is different from stressing vowel 0.
  EXPECT_EQ(stress({}, "xyz"), std::nullopt);
  EXPECT_EQ(stress({{"s", false, false}}, "s"), std::nullopt);
  // The index is the vowel count minus the suffix's count minus one, held at 0 when it would go
  // negative. Here 1 - 2 - 1 is -2, so the only vowel is stressed; "graphically" gives 5 - 3 - 1 =
  // 1.
  EXPECT_EQ(stress(vowels(1), "ity"), 0u);
  EXPECT_EQ(stress(vowels(4), "ability"), 1u);      // "ity" counts two: 4 - 2 - 1
  EXPECT_EQ(stress(vowels(4), "historical"), 1u);   // "ical" counts two
  EXPECT_EQ(stress(vowels(5), "graphically"), 1u);  // "ically" counts three
  EXPECT_EQ(stress(vowels(3), "musician"), 1u);     // "ian" counts one
  EXPECT_EQ(stress(vowels(3), "tonsilitis"), 0u);   // "itis" counts two
  EXPECT_EQ(stress(vowels(2), "ology"), 0u);        // three would be negative
  EXPECT_EQ(stress(vowels(3), "window"), 0u);       // no suffix: the first
}

TEST(LtsHelpers, LettersAndVowelPositions) {
  EXPECT_EQ(letters("don't-stop"), "dontstop");
  // An accented letter is dropped, not replaced by its base letter, so "é" leaves no "e" behind.
  EXPECT_EQ(letters("Café 42"), "caf");
  // Lowercasing comes first, and these two capitals lowercase to ASCII letters.
  EXPECT_EQ(letters("\xE2\x84\xAA"
                    "elvin"),
            "kelvin");
  EXPECT_EQ(letters("\xC4\xB0stanbul"), "istanbul");
  EXPECT_EQ(vowel_positions({{"ɪ", true, false}, {"t", false, false}, {"ə", true, false}}),
            (std::vector<std::size_t>{0, 2}));
}

TEST(LtsWord, VeryLongWordsFinishQuickly) {
  auto start = std::chrono::steady_clock::now();
  // A pass that is quadratic in the word's length would need some 40 billion steps for these
  // 200,004 letters and miss the two-second limit.
  std::string result = word(std::string(200'000, 'a') + "tion", false);
  auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_LT(seconds, 2.0);
  EXPECT_FALSE(result.empty());
}

}  // namespace
}  // namespace app_lib::voice::lts
