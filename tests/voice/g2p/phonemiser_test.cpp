#include "voice/g2p/phonemiser.hpp"

#include <gtest/gtest.h>
#include <spdlog/sinks/ostream_sink.h>
#include <algorithm>

#include <chrono>
#include <fstream>
#include <set>
#include <sstream>

#include "shell/log.hpp"
#include "voice/g2p/vocab.hpp"
#include "voice/text/normalise.hpp"
#include "voice/text/sentences.hpp"

namespace app_lib::voice::g2p {
namespace {

namespace fs = std::filesystem;

class PackFolder {
 public:
  PackFolder() {
    path_ = fs::temp_directory_path() /
            ("lumora-g2p-" + std::to_string(::getpid()) + "-" + std::to_string(next_++));
    fs::create_directories(path_);
  }
  ~PackFolder() { fs::remove_all(path_); }
  const fs::path& path() const { return path_; }
  void write(const std::string& name, std::string_view text) const {
    std::ofstream(path_ / name, std::ios::binary) << text;
  }
  bool has(const std::string& name) const { return fs::exists(path_ / name); }

 private:
  static inline int next_ = 0;
  fs::path path_;
};

// A pack whose dictionaries hold a few words, written as the voice pack's files are: strings
// in the voice's symbols, which reach the pipeline as they are.
constexpr const char* kPackGold = R"({
  "hello": "həlˈO", "world": "wˈɜɹld", "cat": "kˈIt", "butter": "bˈʌɾəɹ", "uhoh": "ˈʌʔO",
  "tabby": "tˈæ\tbi", "gig": "gˈɪɡ", "read": {"VBD": "ɹˈɛd", "DEFAULT": "ɹˈid"}
})";
constexpr const char* kPackSilver = R"({"world": "wˈɔɹld", "moss": "mˈɔs"})";

Phonemiser fixture_phonemiser(const PackFolder& pack, bool british) {
  const std::string region = british ? "gb" : "us";
  pack.write(region + "_gold.json", kPackGold);
  pack.write(region + "_silver.json", kPackSilver);
  auto p = Phonemiser::load(pack.path(), british);
  if (!p) ADD_FAILURE() << p.error();
  return std::move(p.value());
}

// The build's own lexicon documents stand in for the downloaded ones.
Phonemiser built_in_phonemiser(bool british) {
  auto p = Phonemiser::load(LEXIPHON_DATA_DIR, british);
  if (!p) ADD_FAILURE() << p.error();
  return std::move(p.value());
}

TEST(PhonemiserLoad, ReportsAMissingOrDamagedDictionary) {
  struct Case {
    const char* name;
    bool british;
    std::vector<std::pair<std::string, std::string>> files;
    std::string error;
  };
  const Case cases[] = {
      {"no dictionaries",
       false,
       {},
       "Couldn't read Vessa's dictionary (No such file or directory)"},
      {"British silver missing",
       true,
       {{"gb_gold.json", "{}"}, {"us_silver.json", "{}"}},
       "Couldn't read Vessa's dictionary (No such file or directory)"},
      // The gold file is read first: the missing silver file is never reached.
      {"gold not a map",
       false,
       {{"us_gold.json", "[]"}},
       "Vessa's dictionary is damaged (invalid type: expected a map of words)"},
      {"entry of the wrong kind",
       false,
       {{"us_gold.json", "{}"}, {"us_silver.json", R"({"cat": 5})"}},
       "Vessa's dictionary is damaged (data did not match any variant of untagged enum "
       "PhonemeEntry)"},
      {"a dictionary that is a folder",
       false,
       {{"us_gold.json/x", ""}},
       "Couldn't read Vessa's dictionary (Is a directory)"},
  };
  for (const Case& c : cases) {
    PackFolder pack;
    for (const auto& [name, text] : c.files) {
      fs::create_directories((pack.path() / name).parent_path());
      pack.write(name, text);
    }
    auto p = Phonemiser::load(pack.path(), c.british);
    ASSERT_FALSE(p) << c.name;
    EXPECT_EQ(p.error(), c.error) << c.name;
  }
}

TEST(PhonemiserLoad, RemovesADamagedDictionarySoTheDownloadFetchesItAgain) {
  PackFolder pack;
  pack.write("us_gold.json", "{}");
  pack.write("us_silver.json", R"({"cat": [1]})");
  auto first = Phonemiser::load(pack.path(), false);
  ASSERT_FALSE(first);
  EXPECT_TRUE(first.error().starts_with("Vessa's dictionary is damaged ("));
  EXPECT_FALSE(pack.has("us_silver.json"));
  EXPECT_TRUE(pack.has("us_gold.json"));
  // The next attempt finds the file missing, as the pack's readiness check will.
  auto second = Phonemiser::load(pack.path(), false);
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error(), "Couldn't read Vessa's dictionary (No such file or directory)");
}

TEST(PhonemiserPhonemes, CleansThePipelinesOutput) {
  PackFolder pack;
  Phonemiser us = fixture_phonemiser(pack, false);
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"butter", "bˈʌTəɹ"},               // the flap becomes T
      {"uhoh", "ˈʌtO"},                   // the glottal stop becomes t
      {"tabby", "tˈæbi"},                 // a tab in the dictionary disappears
      {"gig", "ˈɪɡ"},                     // so does the ASCII g, the IPA one stays
      {"cat", "kˈIt"},                    // the pack's dictionary wins over the built-in one
      {"moss", "mˈɔs"},                   // silver is read too
      {"hello   world", "həlˈO wˈɜɹld"},  // gold before silver, single spaces
      {"", ""},
  };
  for (const auto& [text, phonemes] : cases) {
    Reading r = us.phonemes(text);
    EXPECT_EQ(r.phonemes, phonemes) << text;
    EXPECT_TRUE(r.unread.empty()) << text;
  }
}

TEST(PhonemiserPhonemes, IdsOfFixedSentences) {
  PackFolder us_pack, gb_pack;
  Phonemiser us = fixture_phonemiser(us_pack, false);
  Phonemiser gb = fixture_phonemiser(gb_pack, true);
  struct Case {
    Phonemiser* p;
    std::string_view text;
    std::vector<std::int64_t> ids;
  };
  const Case cases[] = {
      // The pipeline ends every token with a space, punctuation included.
      {&us, "hello world.", {50, 83, 54, 156, 31, 16, 65, 156, 87, 123, 54, 46, 16, 4}},
      {&gb, "cat, butter!", {53, 156, 25, 62, 16, 3, 16, 44, 156, 138, 36, 83, 123, 16, 5}},
  };
  for (const Case& c : cases) EXPECT_EQ(ids(c.p->phonemes(c.text).phonemes), c.ids) << c.text;
}

TEST(PhonemiserPhonemes, AWordNothingReadsIsLeftOutAndNamed) {
  PackFolder pack;
  Phonemiser us = fixture_phonemiser(pack, false);
  std::ostringstream log;
  auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(log);
  shell::log::add_sink(sink);
  Reading r = us.phonemes("hello αβγ world");
  EXPECT_EQ(r.phonemes, "həlˈO wˈɜɹld");
  EXPECT_EQ(r.unread, std::vector<std::string>{"αβγ"});
  // The list belongs to one piece: the next starts empty.
  r = us.phonemes("日本 Москва");
  EXPECT_EQ(r.phonemes, "");
  EXPECT_EQ(r.unread, (std::vector<std::string>{"日本", "Москва"}));
  EXPECT_TRUE(us.phonemes("hello").unread.empty());
  shell::log::remove_sink(sink);
  // One warning a piece that lost words, naming them.
  EXPECT_NE(log.str().find("left out 1 word(s) nothing could read ('αβγ')"), std::string::npos)
      << log.str();
  EXPECT_NE(log.str().find("left out 2 word(s) nothing could read ('日本', 'Москва')"),
            std::string::npos)
      << log.str();
}

// What a student's notes hold, read as the voice reads it: normalised, split into sentences,
// each sentence phonemised.
TEST(PhonemiserPhonemes, NoteTextReadsAsVoiceSymbolsInBothAccents) {
  struct Case {
    std::string_view text;
    std::set<std::string> unread;
  };
  const Case cases[] = {
      {"Photosynthesis converts light into chemical energy.", {}},
      {"Chapter 12 has 3,400 words; it took 2.5 hours on 14/03/2026 at 9:30am.", {}},
      {"See e.g. the CPU notes, i.e. Dr Smith's slides, approx. 5 min each.", {}},
      {"Great job 👍✨ team, the lab ❤️ went well!", {}},
      {"Das Wort schön und café, then 東京 and Москва in the atlas.", {"東京", "Москва"}},
      {"The unit COMP1005 covers naïve Bayes and the Jacobian matrix.", {}},
      {"Zorblaxian flimflammery outperformed supercalifragilistic notebookshelves.", {}},
  };
  for (bool british : {false, true}) {
    Phonemiser p = built_in_phonemiser(british);
    for (const Case& c : cases) {
      std::set<std::string> unread;
      std::size_t spoken = 0;
      for (const std::string& sentence : text::sentences(text::normalise(c.text), 240)) {
        Reading r = p.phonemes(sentence);
        unread.insert(r.unread.begin(), r.unread.end());
        EXPECT_EQ(vocabulary_filter(r.phonemes), r.phonemes) << sentence;
        EXPECT_EQ(r.phonemes.find("  "), std::string::npos) << sentence;
        spoken += ids(r.phonemes).size();
      }
      EXPECT_GT(spoken, 10u) << c.text;
      EXPECT_EQ(unread, c.unread) << c.text;
    }
  }
}

double seconds_to_read(Phonemiser& p, const std::string& text) {
  const auto start = std::chrono::steady_clock::now();
  std::size_t spoken = 0;
  for (const std::string& sentence : text::sentences(text::normalise(text), 240)) {
    spoken += p.phonemes(sentence).phonemes.size();
  }
  EXPECT_GT(spoken, text.size() / 4);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Ten times the text takes about ten times as long, never a hundred.
TEST(PhonemiserPhonemes, AMegabyteOfNotesStaysLinear) {
  const std::string paragraph =
      "In week 7 the lecture on [cell signalling](https://example.org) covered how hormones "
      "bind to receptors (see p. 42), with 3 worked examples and a 15% quiz. Kinase cascades "
      "amplify the signal; phosphatases reset it! ";
  std::string small, large;
  while (small.size() < 100'000) small += paragraph;
  while (large.size() < 1'000'000) large += paragraph;
  Phonemiser us = built_in_phonemiser(false);
  seconds_to_read(us, paragraph);  // warms the lexicon and the patterns
  const double a = seconds_to_read(us, small);
  const double b = seconds_to_read(us, large);
  EXPECT_LT(b, 30 * a + 0.5) << a << " s for 100 kB, " << b << " s for 1 MB";
}

// A piece with no white space is never cut into sentences, so the pipeline itself must stay
// linear on one long run of tokens.
TEST(PhonemiserPhonemes, OneLongPieceOfManyTokensStaysLinear) {
  Phonemiser us = built_in_phonemiser(false);
  // The fastest of three runs, so a busy machine does not pass for a quadratic cost.
  auto seconds = [&](const std::string& text) {
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
      const auto start = std::chrono::steady_clock::now();
      us.phonemes(text);
      best = std::min(
          best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
  };
  for (std::string_view unit : {"(", "a-", "[1,", "[a](", "1,"}) {
    std::string small, large;
    while (small.size() < 20'000) small += unit;
    while (large.size() < 200'000) large += unit;
    const double a = seconds(small);
    const double b = seconds(large);
    EXPECT_LT(b, 30 * a + 0.2) << unit << ": " << a << " s for 20 kB, " << b << " s for 200 kB";
  }
}

}  // namespace
}  // namespace app_lib::voice::g2p
