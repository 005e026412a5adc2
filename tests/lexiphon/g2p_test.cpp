/*
 * Runs the text-to-phoneme pipeline from its first steps to its final string: splitting into
 * tokens, taking links out of the text, then whole conversions. The conversions use the small
 * fixture lexicon and a tagger without weights, so each expected reading can be traced by hand. A
 * fake fallback records the words the lexicon could not read, and leaving it out exercises the
 * character-by-character path. The last test also swaps the library's logger and has to put it
 * back.
 */
#include "lexiphon/g2p.hpp"

#include <gtest/gtest.h>
#include <spdlog/sinks/ostream_sink.h>

#include <sstream>

#include "fixture.hpp"

namespace lexiphon {
namespace {

// Records the words it is asked for; answers "<word>!" except for words it is told to refuse.
class FakeFallback : public Fallback {
 public:
  // The list is borrowed, so it must outlive the G2P that owns this object.
  explicit FakeFallback(std::vector<std::string>* asked) : asked_(asked) {}
  // Every word but "zzyzx" gets the same fixed reading. The method is const, yet it can still
  // append, because the list is reached through a pointer.
  std::variant<std::string, FallbackError> phonemize(std::string_view word) const override {
    asked_->emplace_back(word);
    if (word == "zzyzx") return FallbackError{FallbackError::Kind::NoPhonemes, std::string(word)};
    return "fˈɔl";
  }

 private:
  std::vector<std::string>* asked_;
};

// The arguments are the weights, the class list and the words with a fixed tag. "used" is fixed as
// VBD, which selects jˈust from the fixture's tag map.
std::shared_ptr<const PerceptronTagger> tiny_tagger() {
  // No weights: every word outside the dictionary gets the last class, NN.
  return std::make_shared<const PerceptronTagger>(
      "{}", "VB\nNN", R"({"the": "DT", "to": "TO", "used": "VBD", "a": "DT"})");
}

// Passing no list means no fallback at all, not one that goes unrecorded.
G2P pipeline(std::vector<std::string>* asked = nullptr, bool british = false) {
  return G2P(testing::lexicon(british), tiny_tagger(),
             asked ? std::make_unique<FakeFallback>(asked) : nullptr);
}

// The phoneme string with its runs of spaces collapsed, as the voice reads it.
std::string spoken(const G2P& g, std::string_view text) {
  auto r = g.g2p(text);
  // An error comes back as text, so a table comparison prints its message instead of throwing.
  if (auto* e = std::get_if<G2PError>(&r)) return "error: " + e->message();
  std::istringstream in(std::get<G2POutput>(r).phonemes);
  std::string piece, out;
  while (in >> piece) out += (out.empty() ? "" : " ") + piece;
  return out;
}

std::vector<std::string> texts(std::string_view text) {
  std::vector<std::string> out;
  for (auto& [token, range] : tokenize_with_offsets(text)) {
    // Offsets are bytes, with the end exclusive, and must cut exactly the token's text out of the
    // input even after multi-byte characters.
    EXPECT_EQ(text.substr(range.first, range.second - range.first), token.text);
    // Tokens leave this step with placeholder values: the tag NN and one trailing space, whatever
    // the input had there.
    EXPECT_EQ(token.tag, "NN");
    EXPECT_EQ(token.whitespace, " ");
    out.push_back(token.text);
  }
  return out;
}

using Words = std::vector<std::string>;

// An ASCII apostrophe between letters stays inside the word, while the typographic one splits it.
// A hyphen splits letters but stays with the digits as a sign, and a comma or point between digits
// does not split the number.
TEST(G2PTokens, SplitChunksByTheTokenPattern) {
  const std::pair<const char*, Words> cases[] = {
      {"don't", {"don't"}},
      {"don't.", {"don't", "."}},
      {"'tis", {"'", "tis"}},
      {"don’t", {"don", "’", "t"}},
      {"well-known", {"well", "-", "known"}},
      {"1,000 -5 3.14", {"1,000", "-5", "3.14"}},
      {"(2024)", {"(", "2024", ")"}},
      {"snake_case", {"snake", "_", "case"}},
      {"rock'n'roll's", {"rock'n'roll's"}},
      {"boys'", {"boys", "'"}},
      {"''quoted''", {"''", "quoted", "''"}},
      {"a'1", {"a", "1"}},  // the apostrophe between a letter and a digit matches nothing
      {"  two\u00a0words\t", {"two", "words"}},
      {"café ελλάδα", {"café", "ελλάδα"}},
      {"", {}},
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(texts(text), want) << text;
}

TEST(G2PLinks, ReplaceLinksByTheirTextAndKeepTheirValues) {
  auto [text, markers] =
      preprocess_links("say [tomato](/təmˈɑtO/) [read](2) [x](-0.5) [y](#soft#) [z](x) [w]()");
  // All six links lose their brackets, but only four leave a marker: "x" and the empty value mean
  // nothing and are dropped.
  EXPECT_EQ(text, "say tomato read x y z w");
  ASSERT_EQ(markers.size(), 4u);
  EXPECT_EQ(markers[0].kind, LinkMarker::Kind::Phonemes);
  EXPECT_EQ(markers[0].text, "təmˈɑtO");
  // Marker positions refer to the rewritten text, not the input: "tomato" runs from 4 to 10, just
  // after "say ".
  EXPECT_EQ(text.substr(markers[0].start, markers[0].end - markers[0].start), "tomato");
  EXPECT_EQ(markers[1].kind, LinkMarker::Kind::Stress);
  EXPECT_EQ(markers[1].stress, 2.0);
  EXPECT_EQ(markers[2].stress, -0.5);
  EXPECT_EQ(markers[3].kind, LinkMarker::Kind::Flags);
  EXPECT_EQ(markers[3].text, "soft");

  // Numbers past 32 bits, a lone sign and other decimals are no value.
  auto [plain, none] = preprocess_links("[a](99999999999) [b](+) [c](1.5) [d](+7)");
  EXPECT_EQ(plain, "a b c d");
  // Only "+7" counts as a value, so the single marker belongs to "d".
  ASSERT_EQ(none.size(), 1u);
  EXPECT_EQ(none[0].stress, 7.0);
}

TEST(G2PPipeline, ReadsTheWorkedExamples) {
  std::vector<std::string> asked;
  const G2P g = pipeline(&asked);
  // Some rows depend on the next word: "the" becomes ði before a vowel sound, and "the 8" follows
  // suit because 8 is read as "eight". In "KAT Kat kat" full capitals add primary stress, one
  // capital secondary stress, and lower case none.
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},
      {"[tomato](/təmˈɑtO/)", "təmˈɑtO"},
      {"[kat](2)", "kˈat"},
      {"[kat](x)", "kat"},
      {"[New York](/nˈu jˈɔɹk/)", "nˈu jˈɔɹk"},
      {"well-known", "wˈɛl nˈOn"},
      {"--", ""},
      {"1,000", "wˈʌn θˈWzənd"},
      {"-5", "fˈIv"},
      {",", ","},
      {"(", ""},
      {"é", "ˈi"},
      {"the apple", "ði ˈæpəl"},
      {"the pear", "ðə pˈɛɹ"},
      {"the 8", "ði ˈAt"},
      {"used to", "jˈust tˈu"},
      {"to apple", "tʊ ˈæpəl"},
      {"a cat", "ɐ kˈæt"},
      {"KAT Kat kat", "kˈat kˌat kat"},
      {"cats waited", "kˈæts wˈAɾᵻd"},
      {"3.14", "fˈɔl"},
  };
  for (auto [text, want] : cases) EXPECT_EQ(spoken(g, text), want) << text;
  // Just one word in the whole table reaches the fallback; "1,000" and "-5" are read as numbers
  // from the lexicon.
  EXPECT_EQ(asked, (Words{"3.14"}));
}

TEST(G2PPipeline, TokensCarryTheirLinkValues) {
  const G2P g = pipeline();
  auto out = std::get<G2POutput>(g.g2p("[New York](/nˈu jˈɔɹk/) [kat](#x#)"));
  ASSERT_EQ(out.tokens.size(), 3u);
  EXPECT_EQ(out.tokens[0].phonemes, "nˈu jˈɔɹk");
  // A link over two words puts its whole reading on the first token and leaves the second empty,
  // so nothing is said twice.
  EXPECT_EQ(out.tokens[1].phonemes, "");
  EXPECT_EQ(out.tokens[2].flags, "x");
  // Each token adds its own trailing space, even the empty one, hence the two spaces before "kat"
  // and one at the end.
  EXPECT_EQ(out.phonemes, "nˈu jˈɔɹk  kat ");
}

TEST(G2PPipeline, WithoutAFallbackReadsCharacterByCharacter) {
  const G2P g = pipeline();
  // The word is not in the lexicon, so each letter is read by its own entry: Q, Z, then X.
  EXPECT_EQ(spoken(g, "QZX"), "kjˈu zˈi ˈɛks");
  EXPECT_EQ(spoken(g, "中"), "❓");
  EXPECT_EQ(spoken(g, "kat \xff kat"), "kat ❓ kat");  // ill-formed UTF-8 reads as U+FFFD
}

TEST(G2PPipeline, AFailingFallbackFailsTheWholeTextAndIsLogged) {
  std::ostringstream lines;
  auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(lines);
  auto log = std::make_shared<spdlog::logger>("lexiphon-test", sink);
  // Only the level and the message are printed, with no time, so the line can be matched as fixed
  // text.
  log->set_pattern("%l %v");
  set_logger(log);
  std::vector<std::string> asked;
  const G2P g = pipeline(&asked);
  // The refused word is tried once as a word of its own and once as part of a hyphenated chunk. In
  // both cases the readable "kat" does not save the result.
  for (const char* text : {"kat zzyzx", "kat-zzyzx"}) {
    auto r = g.g2p(text);
    ASSERT_TRUE(std::holds_alternative<G2PError>(r)) << text;
    EXPECT_EQ(std::get<G2PError>(r).message(), "no phonemes matched for 'zzyzx'");
  }
  // The logger is shared beyond this test, and its sink writes to the local stream, which is gone
  // once the test returns.
  set_logger(nullptr);
  EXPECT_NE(lines.str().find("error fallback error for 'zzyzx': no phonemes matched for 'zzyzx'"),
            std::string::npos)
      << lines.str();
}

}  // namespace
}  // namespace lexiphon
