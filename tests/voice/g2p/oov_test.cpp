/*
 * Checks how a word the main lexicon cannot read still gets phonemes. An Oov wraps a small inner
 * pipeline built from two JSON dictionaries, and phonemize tries that pipeline first, then a split
 * into two or three dictionary parts, then the letter rules of lts::word, and fails with a message
 * when none gives anything. The two helpers behind it, ipa_to_kokoro for symbols and join_stressed
 * for stress marks, are also tested directly. Expected strings for the last step come from calling
 * lts::word, so these tests pin which step answered, not the letter rules themselves.
 */
#include "voice/g2p/oov.hpp"

#include <gtest/gtest.h>

#include "voice/lts/lts.hpp"

namespace app_lib::voice::g2p {
namespace {

// The inner lexicon of the fallback under test: letter names, compound parts and per-tag
// entries, some in IPA with joined diphthongs.
constexpr const char* kGold = R"({
  "Z": "zˈi", "X": "ˈɛks", "Q": "kjˈu", "V": "vˈi",
  "note": "nˈə‍ʊt", "book": "bˈʊk", "shelf": "ʃˈɛlf", "bookshelf": "bˈʊkʃɛlf", "case": "kˈe‍ɪs",
  "nation": "nˈe‍ɪʃən", "bird": "bˈɜːd",
  "lead": {"NN": "lˈɛd"}, "wind": {"VB": "wˈa‍ɪnd", "DEFAULT": null},
  "live": {"VB": "lˈɪv", "DEFAULT": "lˈa‍ɪv"}, "both": "bˈO‍θ"
})";
// Three of these keys also stand in gold, so a lookup shows which dictionary answered: "both" has
// a usable gold entry, while gold's "wind" and "lead" have no default reading.
constexpr const char* kSilver = R"({
  "both": "bˈɒθ", "wind": "wˈɪnd", "lead": "lˈid", "tiny": "tˈa‍ɪni"
})";

lexiphon::G2P inner(bool british) {
  lexiphon::Lexicon lexicon(
      british, std::make_shared<const lexiphon::Dictionary>(lexiphon::parse_dictionary(kGold)),
      std::make_shared<const lexiphon::Dictionary>(lexiphon::parse_dictionary(kSilver)));
  auto tagger = std::make_shared<const lexiphon::PerceptronTagger>("{}", "VB\nNN", "{}");
  return lexiphon::G2P(std::move(lexicon), std::move(tagger), nullptr);
}

// Flattens both outcomes of phonemize into one string, so a failure can be compared with EXPECT_EQ
// like a reading. The "error: " prefix keeps the two apart.
std::string read(const Oov& oov, std::string_view word) {
  auto r = oov.phonemize(word);
  if (auto* e = std::get_if<lexiphon::FallbackError>(&r)) return "error: " + e->message();
  return std::get<std::string>(r);
}

TEST(IpaToKokoro, RewritesJoinedPairsAndAmericanLengths) {
  struct Case {
    std::string_view ipa;
    bool british;
    std::string_view out;
  };
  // Many inputs hold an invisible joiner between two letters, which marks a diphthong or
  // affricate. The accent can pick the symbol: the same joined pair gives "hQm" in British and
  // "hOm" in American. American output also drops the length mark, so "fiːt" becomes "fit".
  const Case cases[] = {
      {"be‍ɪk", true, "bAk"},       {"hə‍ʊm", true, "hQm"},
      {"hə‍ʊm", false, "hOm"},     {"o‍ʊk", true, "Qk"},
      {"bɜːd", true, "bɜːd"},          {"bɜːd", false, "bɜɹd"},
      {"ʃɒp", false, "ʃɑp"},           {"ʃɒp", true, "ʃɒp"},
      {"ɑːɹm", false, "ɑɹm"},          {"fiːt", false, "fit"},
      {"ɐbaʊt", false, "əbaʊt"},       {"t‍ʃɜːʧ", true, "ʧɜːʧ"},
      {"d‍ʒa‍ɪv", false, "ʤIv"}, {"a‍ʊ ɔ‍ɪ", false, "W Y"},
      {"k‍æt", false, "kæt"},       {"kɔːɹd", false, "kɔɹd"},
      {"sɔːs", false, "sɔs"},          {"", false, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ipa_to_kokoro(c.ipa, c.british), c.out) << c.ipa;
}

// The first part keeps its own marks and each later primary mark is lowered to secondary. An
// unstressed part gains no mark, as "b" shows.
TEST(JoinStressed, LaterPartsCarrySecondaryStress) {
  EXPECT_EQ(join_stressed({"ˈfʊt", "ˈbɔːl"}), "ˈfʊtˌbɔːl");
  EXPECT_EQ(join_stressed({"nˈOt", "bˈʊk", "kˈAs"}), "nˈOtbˌʊkkˌAs");
  EXPECT_EQ(join_stressed({"ˌa", "b"}), "ˌab");
  EXPECT_EQ(join_stressed({}), "");
}

TEST(OovCompound, LooksUpExactSpellingGoldBeforeSilver) {
  const Oov us(inner(false), false);
  EXPECT_EQ(us.compound("note"), "nˈOt");
  EXPECT_EQ(us.compound("both"), "bˈOθ");   // gold wins over silver
  EXPECT_EQ(us.compound("tiny"), "tˈIni");  // silver only
  EXPECT_EQ(us.compound("live"), "lˈIv");   // the default of a reading by tag
  EXPECT_EQ(us.compound("wind"), "wˈɪnd");  // a null default in gold leaves silver's
  EXPECT_EQ(us.compound("lead"), "lˈid");   // so does a tag map without a default
  // The lookup neither lowercases nor strips endings, so a capital or a plural misses.
  // "Notebookcase" below still splits, which means phonemize lowercases before it asks for parts.
  EXPECT_EQ(us.compound("Note"), std::nullopt);
  EXPECT_EQ(us.compound("shelves"), std::nullopt);
  const Oov gb(inner(true), true);
  EXPECT_EQ(gb.compound("note"), "nˈQt");
  EXPECT_EQ(gb.compound("bird"), "bˈɜːd");
}

TEST(OovPhonemize, TakesTheInnerReadingUnlessItWasSpeltOut) {
  const Oov us(inner(false), false);
  EXPECT_EQ(read(us, "nation"), "nˈAʃən");
  // An acronym is read as the inner pipeline spells it.
  EXPECT_EQ(read(us, "ZXQV"), "zˈi  ˈɛks  kjˈu  vˈi");
  // A lower-case word spelt letter by letter goes on to the later steps.
  EXPECT_EQ(read(us, "zxqv"), lts::word("zxqv", false));
  EXPECT_FALSE(lts::word("zxqv", false).empty());
}

TEST(OovPhonemize, SplitsLongWordsIntoTwoPartsBeforeThree) {
  const Oov us(inner(false), false);
  // Splitting into note, book and shelf would also cover the word but would add a third stress
  // mark before ɛ. Its absence proves the two-part split won.
  EXPECT_EQ(read(us, "notebookshelf"), "nˈOtbˌʊkʃɛlf");  // note + bookshelf
  EXPECT_EQ(read(us, "Notebookcase"), "nˈOtbˌʊkkˌAs");   // note + book + case
  const Oov gb(inner(true), true);
  EXPECT_EQ(read(gb, "notebookshelf"), "nˈQtbˌʊkʃɛlf");
}

TEST(OovPhonemize, SplitsOnlyPlainAsciiWordsOfEightLettersOrMore) {
  const Oov us(inner(false), false);
  EXPECT_EQ(read(us, "notebook"), "nˈOtbˌʊk");
  // An accent, a hyphen, an apostrophe or a digit each sends the word to the letter rules, even
  // where dictionary parts are visible inside it.
  for (std::string_view word :
       {"notecas", "notébookcase", "note-bookcase", "note'bookcase", "note4bookcase"}) {
    EXPECT_EQ(read(us, word), lts::word(word, false)) << word;
  }
}

TEST(OovPhonemize, AWordNoStepReadsFailsWithItsName) {
  const Oov us(inner(false), false);
  // The letter rules take only ASCII letters, so they return nothing here and the last step fails
  // too.
  EXPECT_EQ(read(us, "αβγ"), "error: no phonemes matched for 'αβγ'");
  EXPECT_EQ(read(us, "日本"), "error: no phonemes matched for '日本'");
}

TEST(OovPhonemize, AVeryLongWordIsReadWithoutASlowSplitSearch) {
  const Oov us(inner(false), false);
  std::string word;
  // This makes 16,000 letters, far more than any three dictionary parts can cover, so the letter
  // rules must give the answer.
  for (int i = 0; i < 2000; ++i) word += "notebook";
  EXPECT_EQ(read(us, word), lts::word(word, false));
}

}  // namespace
}  // namespace app_lib::voice::g2p
