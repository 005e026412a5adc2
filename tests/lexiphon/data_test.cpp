// The generated data as the program embeds it.
#include <gtest/gtest.h>

#include <sstream>

#include "lexiphon/data.hpp"
#include "lexiphon/g2p.hpp"
#include "lexiphon/utf8.hpp"

namespace lexiphon {
namespace {

// The symbols the voice model takes.
constexpr std::u32string_view kVocabulary =
    U";:,.!?—…\"()“” \u0303"
    U"ʣʥʦʨᵝꭧ"
    U"AIOQSTWYᵊ"
    U"abcdefhijklmnopqrstuvwxyz"
    U"ɑɐɒæβɔɕçɖðʤəɚɛɜɟɡɥɨɪʝɯɰ"
    U"ŋɳɲɴøɸθœɹɾɻʁɽʂʃʈʧʊʋʌɣɤχ"
    U"ʎʒʔˈˌːʰʲ↓→↗↘ᵻ";

// Returns the offending symbols themselves, repeats included, so a failed comparison with ""
// prints what was wrong. The text is checked by code point, so a stress mark and the letter after
// it are looked up separately.
std::string outside_vocabulary(std::string_view phonemes) {
  std::string bad;
  for (char32_t c : utf8::decode(phonemes)) {
    if (kVocabulary.find(c) == std::u32string_view::npos) bad += utf8::encode(c);
  }
  return bad;
}

TEST(LexiphonData, VocabularyHasTheModelsSymbols) { EXPECT_EQ(kVocabulary.size(), 114u); }

TEST(LexiphonData, ClassListIsThePennTagSet) {
  // This is the length of the newline-separated text in characters, not the number of tags.
  // Together with the two ends checked below, it also shows that no newline follows the last tag.
  EXPECT_EQ(data::classes().size(), 149u);
  EXPECT_TRUE(data::classes().starts_with("#\n$\n''\n(\n)\n,\n.\n:\nCC\n"));
  EXPECT_TRUE(data::classes().ends_with("\nWRB\n``"));
}

TEST(LexiphonData, EveryReadingUsesOnlyVoiceSymbols) {
  for (bool british : {false, true}) {
    const Lexicon lex(british);
    std::size_t readings = 0;
    for (const Dictionary* map : {&lex.gold(), &lex.silver()}) {
      for (const auto& [word, entry] : *map) {
        // An entry is either one reading for the word or a map from tag to reading; the plain form
        // is finished here and skips the map loop.
        if (const auto* s = std::get_if<std::string>(&entry)) {
          ++readings;
          EXPECT_EQ(outside_vocabulary(*s), "") << word;
          continue;
        }
        for (const auto& [tag, reading] : std::get<TagMap>(entry)) {
          ++readings;
          // A tag may map to no reading at all. Such a null is counted above but has no symbols to
          // check.
          if (reading) EXPECT_EQ(outside_vocabulary(*reading), "") << word << " " << tag;
        }
      }
    }
    // Guards against empty or truncated dictionaries, which would pass the loops unnoticed. The
    // total covers gold and silver together, with one count for each tag of a tagged word.
    EXPECT_GT(readings, 100000u);
  }
}

TEST(LexiphonData, HoldsWhatTheRulesLookFor) {
  for (bool british : {false, true}) {
    const Lexicon lex(british);
    for (char c = 'A'; c <= 'Z'; ++c) {
      auto it = lex.gold().find(std::string(1, c));
      ASSERT_NE(it, lex.gold().end()) << c;
      // A letter has to be a plain string; a tag map here would fail even if it held a usable
      // reading.
      EXPECT_TRUE(std::holds_alternative<std::string>(it->second)) << c;
    }
    for (const char* word :
         {"to", "am", "percent", "and", "plus", "at", "dot", "slash", "versus"}) {
      auto it = lex.gold().find(word);
      ASSERT_NE(it, lex.gold().end()) << word;
      EXPECT_TRUE(std::holds_alternative<std::string>(it->second)) << word;
    }
    // Both lookups by at() throw if the key is missing, and the expectation below also refuses a
    // null reading under either tag.
    const TagMap& used = std::get<TagMap>(lex.gold().at("used"));
    EXPECT_TRUE(used.at("VBD") && used.at("DEFAULT"));
  }
}

// Joins the phonemes with single spaces, so "a  b " compares as "a b". A failed conversion is
// recorded as a test failure and gives an empty string, since std::get on the error would throw.
std::string read(const G2P& g, std::string_view text) {
  auto r = g.g2p(text);
  EXPECT_TRUE(std::holds_alternative<G2POutput>(r)) << text;
  if (!std::holds_alternative<G2POutput>(r)) return {};
  std::istringstream in(std::get<G2POutput>(r).phonemes);
  std::string piece, out;
  while (in >> piece) out += (out.empty() ? "" : " ") + piece;
  return out;
}

constexpr std::string_view kNote =
    "Week three notes. The lecture covered cell membranes and how proteins move across them. "
    "Active transport uses energy, while diffusion doesn't need any. I have read chapter four "
    "twice, and I will read the summary again before the tutorial on Thursday. Our group "
    "project is due on the twelfth of May; we should record the experiment and present the "
    "results in 15 minutes. Don't forget: the quiz counts for 20 percent of the final mark!";

TEST(LexiphonData, ReadsAStudentsNoteInBothAccents) {
  for (bool british : {false, true}) {
    const G2P g(british);
    const std::string phonemes = read(g, kNote);
    // The question mark emoji is what the pipeline puts where it finds no reading. It is outside
    // kVocabulary too, but this check names the cause directly.
    EXPECT_EQ(phonemes.find("❓"), std::string::npos) << phonemes;
    EXPECT_EQ(outside_vocabulary(phonemes), "") << phonemes;
    // Both sizes are in UTF-8 bytes. Stress marks and many of the phonetic letters take two bytes
    // each, so a full reading outgrows the plain ASCII note, while one that lost much of the text
    // would not.
    EXPECT_GT(phonemes.size(), kNote.size()) << phonemes;
  }
}

// Each pair isolates one contrast: the r after a vowel, the vowel of "go", written O or Q, and the
// vowel of "hot".
TEST(LexiphonData, AccentsDiffer) {
  const G2P us(false);
  const G2P gb(true);
  EXPECT_EQ(read(us, "car"), "kˈɑɹ");
  EXPECT_EQ(read(gb, "car"), "kˈɑː");
  EXPECT_EQ(read(us, "go"), "ɡˈO");
  EXPECT_EQ(read(gb, "go"), "ɡˈQ");
  EXPECT_EQ(read(us, "hot"), "hˈɑt");
  EXPECT_EQ(read(gb, "hot"), "hˈɒt");
}

// The spelling stays the same while the sentence changes, so only the tagger's choice can separate
// the readings: "read" after "have" gives ɹˈɛd, after "will" ɹˈid, and "record" moves its stress
// between verb and noun.
TEST(LexiphonData, HeteronymsFollowTheirTags) {
  const G2P g(false);
  const std::pair<const char*, const char*> cases[] = {
      {"I have read it", "ˌI hˈæv ɹˈɛd ˈɪt"},
      {"I will read it", "ˌI wˈɪl ɹˈid ˈɪt"},
      {"They want to record the lecture", "ðˈA wˈɑnt tə ɹɪkˈɔɹd ðə lˈɛkʧəɹ"},
      {"The record is long", "ðə ɹˈɛkəɹd ˈɪz lˈɔŋ"},
      {"I used to live here", "ˌI jˈust tə lˈɪv hˈiɹ"},
      {"They present the project", "ðˈA pɹizˈɛnt ðə pɹˈɑʤɛkt"},
  };
  for (auto [text, want] : cases) EXPECT_EQ(read(g, text), want) << text;
}

}  // namespace
}  // namespace lexiphon
