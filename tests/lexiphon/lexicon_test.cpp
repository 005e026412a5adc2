/*
 * Pins down how a word and its part-of-speech tag become a phoneme string, one stage per test,
 * from reading the dictionary JSON through tag resolution, special cases and spelling to the
 * stress and suffix helpers. Tables pair each input with the exact phonemes expected. Full
 * lexicons come from the shared fixture, built with false for American and true for British
 * readings. A std::nullopt result means that a stage has no answer, which the tests keep apart
 * from an empty string.
 */
#include "lexiphon/lexicon.hpp"

#include <gtest/gtest.h>

#include "fixture.hpp"

namespace lexiphon {
namespace {

using testing::lexicon;

TEST(LexiconFormat, ReadsPlainAndTaggedEntriesAndRefusesOtherValues) {
  // A null under a tag keeps its key and holds an empty value, so live.at("VB") below finds it;
  // for a missing key at() would throw.
  Dictionary d = parse_dictionary(R"({"cat": "kˈæt", "live": {"ADJ": "lˈIv", "VB": null}})");
  EXPECT_EQ(std::get<std::string>(d.at("cat")), "kˈæt");
  const TagMap& live = std::get<TagMap>(d.at("live"));
  EXPECT_EQ(live.at("ADJ"), "lˈIv");
  EXPECT_EQ(live.at("VB"), std::nullopt);

  // Null is allowed only as the reading of a tag. Directly under a word it is refused, like a
  // number, an array, or a number under a tag.
  for (const char* bad :
       {R"({"cat": 1})", R"({"cat": ["kˈæt"]})", R"({"cat": {"NN": 2}})", R"({"cat": null})"}) {
    // The message is compared as well as the type, which EXPECT_THROW cannot do; ADD_FAILURE
    // covers the case where nothing is thrown.
    try {
      parse_dictionary(bad);
      ADD_FAILURE() << bad;
    } catch (const LexiconError& e) {
      EXPECT_STREQ(e.what(), "data did not match any variant of untagged enum PhonemeEntry") << bad;
    }
  }
  EXPECT_THROW(parse_dictionary("[]"), LexiconError);
  EXPECT_THROW(parse_dictionary("{\"cat\": "), LexiconError);
}

TEST(LexiconEntry, FallsBackBetweenLowerAndCapitalisedOnly) {
  Dictionary lower = parse_dictionary(R"({"paris": "p", "x": "x"})");
  Dictionary capital = parse_dictionary(R"({"Paris": "P"})");
  // A miss is retried with only the first letter's case changed, and only between all-lower and
  // capitalised forms. "Paris" reaches "paris" and the reverse, but "PARIS" and "pARIS" are
  // neither form and find nothing.
  EXPECT_NE(Lexicon::entry(lower, "Paris"), nullptr);
  EXPECT_EQ(Lexicon::entry(lower, "PARIS"), nullptr);
  EXPECT_NE(Lexicon::entry(capital, "paris"), nullptr);
  EXPECT_EQ(Lexicon::entry(capital, "pARIS"), nullptr);
  EXPECT_NE(Lexicon::entry(lower, "x"), nullptr);
  EXPECT_EQ(Lexicon::entry(lower, "X"), nullptr);  // one character: exact only
}

TEST(LexiconTags, ParentTags) {
  // Parents go by prefix: VBD starts with VB and gives VERB, RBR starts with RB and gives ADV. A
  // tag with no matching prefix, such as DT, the too short V or the empty tag, is its own parent.
  const std::pair<const char*, const char*> cases[] = {
      {"VBD", "VERB"}, {"VB", "VERB"}, {"NNS", "NOUN"}, {"RBR", "ADV"}, {"ADV", "ADV"},
      {"ADJ", "ADJ"},  {"JJS", "ADJ"}, {"DT", "DT"},    {"V", "V"},     {"", ""}};
  for (auto [tag, parent] : cases) EXPECT_EQ(get_parent_tag(tag), parent) << tag;
}

TEST(LexiconTags, ResolvesByTagThenParentThenDefault) {
  Dictionary d = parse_dictionary(testing::kGold);
  const PhonemeEntry& live = d.at("live");
  EXPECT_EQ(Lexicon::resolve_phonemes(live, "JJ", nullptr), "lˈIv");  // null JJ, parent ADJ
  EXPECT_EQ(Lexicon::resolve_phonemes(live, "VB", nullptr), "lˈɪv");
  EXPECT_EQ(Lexicon::resolve_phonemes(d.at("lead"), "VB", nullptr), std::nullopt);
  const PhonemeEntry& wind = d.at("wind");
  // A context that knows nothing is not the same as no context. With tag VB, no_clue selects
  // "wˈɪnd", while a null pointer gives the same "wˈInd" as a known following vowel.
  LookupContext no_clue;
  LookupContext vowel_next{false, true};
  EXPECT_EQ(Lexicon::resolve_phonemes(wind, "VB", &no_clue), "wˈɪnd");
  EXPECT_EQ(Lexicon::resolve_phonemes(wind, "VB", &vowel_next), "wˈInd");
  EXPECT_EQ(Lexicon::resolve_phonemes(wind, "VB", nullptr), "wˈInd");
}

TEST(LexiconSpecialCases, FollowTheirTable) {
  const Lexicon lex = lexicon(false);
  const LookupContext none;
  const LookupContext vowel{false, true};
  const LookupContext consonant{false, false};
  // The first field says that the word "to" follows, the second whether the next sound is a vowel.
  // The second has three states: {} means unknown, which "to" reads as "tˈu", unlike false, which
  // gives "tə".
  const LookupContext before_to{true, {}};
  // A null context means that the caller passed none, and an empty want means that the word has no
  // special reading under that tag.
  struct Case {
    const char* word;
    const char* tag;
    std::optional<double> stress;
    const LookupContext* context;
    std::optional<std::string> want;
  };
  // Rows that differ in one column show what decides. "am" is reduced to "ɐm" when the next sound
  // is known and no stress value is given; a stress of 2.0 or an unknown next sound brings back
  // "ˈæm". Case counts too: "an" is the article, but "AN" as NNP is spelled out.
  const Case cases[] = {
      {"A", "DT", {}, nullptr, "ɐ"},
      {"A", "NN", {}, nullptr, "ˈA"},
      {"a", "DT", {}, nullptr, "ɐ"},
      {"I", "PRP", {}, nullptr, "ˌI"},
      {"I", "NNP", {}, nullptr, std::nullopt},
      {"am", "VBP", {}, &consonant, "ɐm"},
      {"am", "VBP", 2.0, &consonant, "ˈæm"},
      {"am", "VBP", {}, &none, "ˈæm"},
      {"AM", "NNP", {}, nullptr, "ˌAˈɛm"},
      {"an", "DT", {}, nullptr, "ɐn"},
      {"AN", "NNP", {}, nullptr, "ˌAˈɛn"},
      {"by", "RB", {}, nullptr, "bˈI"},
      {"by", "IN", {}, nullptr, std::nullopt},
      {"to", "TO", {}, &vowel, "tʊ"},
      {"to", "TO", {}, &consonant, "tə"},
      {"to", "TO", {}, &none, "tˈu"},
      {"to", "TO", {}, nullptr, "tˈu"},
      {"TO", "NN", {}, nullptr, std::nullopt},
      {"in", "IN", {}, &consonant, "ɪn"},
      {"in", "RB", {}, &consonant, "ˈɪn"},
      {"in", "IN", {}, &none, "ˈɪn"},
      {"IN", "NNP", {}, nullptr, std::nullopt},
      {"the", "DT", {}, &vowel, "ði"},
      {"the", "DT", {}, &consonant, "ðə"},
      {"The", "DT", {}, nullptr, "ðə"},
      {"vs", "IN", {}, nullptr, "vˈɜɹsəs"},
      {"vs.", "IN", {}, nullptr, "vˌiˈɛs"},  // a dotted word is spelled before "vs." is read
      {"used", "VBD", {}, &before_to, "jˈust"},
      {"used", "VBD", {}, &none, "jˈuzd"},
      {"used", "VBN", {}, &before_to, "jˈuzd"},
      {"%", "NN", {}, nullptr, "pəɹsˈɛnt"},
      {"&", "CC", {}, nullptr, "ˈænd"},
      {".", "ADD", {}, nullptr, "dˌɑt"},
      {"/", "ADD", {}, nullptr, "slˌæʃ"},
      {".", ".", {}, nullptr, std::nullopt},
      {"U.S.", "NNP", {}, nullptr, "jˌuˈɛs"},
      {"etc.", "FW", {}, nullptr, std::nullopt},
      {"cat", "NN", {}, nullptr, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(lex.get_special_case(c.word, c.tag, c.stress, c.context), c.want)
        << c.word << " " << c.tag;
  }
}

TEST(LexiconSpelling, SpellsLettersWithTheLastStressPrimary) {
  const Lexicon lex = lexicon(false);
  // Each letter but the last gets a secondary mark: N, A, S give "ˌɛn", "ˌA", "ˌɛs" and the final
  // A gives "ˈA". Dots are skipped and lower case is accepted, so "u.s." is spelled as two
  // letters, while "..." has no letter to spell.
  EXPECT_EQ(lex.get_nnp("NASA"), "ˌɛnˌAˌɛsˈA");
  EXPECT_EQ(lex.get_nnp("u.s."), "jˌuˈɛs");
  EXPECT_EQ(lex.get_nnp("bug"), std::nullopt);  // no "G" in this lexicon
  EXPECT_EQ(lex.get_nnp("..."), std::nullopt);
}

TEST(LexiconLookup, AllCapitalsAndProperNouns) {
  const Lexicon lex = lexicon(false);
  // The gold reading has a primary stress: kept.
  EXPECT_EQ(lex.lookup("PARIS", "NNP", std::nullopt, nullptr), "pˈɛɹɪs");
  // Without one, a proper noun in capitals is spelled out.
  EXPECT_EQ(lex.lookup("KAT", "NNP", std::nullopt, nullptr), "kˌAˌAtˈi");
  // The same gold reading is returned unstressed here, because spelling out replaces it only for
  // proper nouns.
  EXPECT_EQ(lex.lookup("KAT", "NN", std::nullopt, nullptr), "kat");
  // Spelling skips the silver map: no reading and no letters for "O" and "F".
  EXPECT_EQ(lex.lookup("SOFA", "NNP", std::nullopt, nullptr), std::nullopt);
  // With a tag other than NNP the silver map is consulted, so the word gets its reading.
  EXPECT_EQ(lex.lookup("SOFA", "NN", std::nullopt, nullptr), "sˈOfə");
  // Gold comes before silver, and the stress value applies to the result.
  EXPECT_EQ(lex.lookup("paris", "NN", std::nullopt, nullptr), "pˈɛɹɪs");
  // "kat" has no mark of its own, so 2.0 puts a primary one right before the vowel, not at the
  // start of the word.
  EXPECT_EQ(lex.lookup("kat", "NN", 2.0, nullptr), "kˈat");
}

TEST(LexiconKnown, WordsTheLexiconCanSay) {
  const Lexicon lex = lexicon(false);
  // A capital first letter alone does not make a longer word known: "Qzx" fails while "Q", "NASA"
  // and "xY" pass. Characters such as the apostrophe or "é" make these words unknown.
  const std::pair<const char*, bool> cases[] = {{"cat", true},  {"Paris", true}, {"%", true},
                                                {"qzx", false}, {"Q", true},     {"NASA", true},
                                                {"xY", true},   {"é", false},    {"don't", false},
                                                {"", false},    {"Qzx", false}};
  for (auto [word, known] : cases) EXPECT_EQ(lex.is_known(word), known) << word;
}

TEST(LexiconWord, LooksUpStripsAndLowerCases) {
  for (bool british : {false, true}) {
    const Lexicon lex = lexicon(british);
    struct Case {
      const char* word;
      const char* tag;
      std::optional<double> stress;
      std::optional<std::string> us, gb;
    };
    // "waited" shows the dialect split: the American form turns the final t of the stem into ɾ and
    // adds "ᵻd", the British one keeps t and adds "ɪd". "steed" must not be taken for a past
    // tense, though "agreed" is one.
    const Case cases[] = {
        {"cats", "NNS", {}, "kˈæts", "kˈæts"},
        {"CATS", "NNS", 2.0, "kˈæts", "kˈæts"},
        {"boxes", "NNS", {}, "bˈɑksᵻz", "bˈɑksɪz"},
        {"parties", "NNS", {}, "pˈɑɹɾiz", "pˈɑɹɾiz"},
        {"glass", "NN", {}, "ɡlˈæs", "ɡlˈæs"},
        {"agreed", "VBD", {}, "əɡɹˈid", "əɡɹˈid"},
        {"steed", "NN", {}, std::nullopt, std::nullopt},
        {"needed", "VBD", {}, "nˈidᵻd", "nˈidɪd"},
        {"waited", "VBD", {}, "wˈAɾᵻd", "wˈAtɪd"},
        {"bedded", "VBD", {}, std::nullopt, std::nullopt},
        {"running", "VBG", {}, "ɹˈʌnɪŋ", "ɹˈʌnɪŋ"},
        {"picnicking", "VBG", {}, "pˈɪknɪkɪŋ", "pˈɪknɪkɪŋ"},
        {"making", "VBG", {}, "mˈAkɪŋ", "mˈAkɪŋ"},
        {"waiting", "VBG", {}, "wˈAɾɪŋ", "wˈAtɪŋ"},
        {"Paris", "NNP", 0.5, "pˈɛɹɪs", "pˈɛɹɪs"},
        {"kat'", "NN", {}, "kat", "kat"},
        {"read", "VBD", {}, "ɹˈɛd", "ɹˈɛd"},
        {"read", "VB", {}, "ɹˈid", "ɹˈid"},
        {"reads", "VBZ", {}, "ɹˈidz", "ɹˈidz"},
    };
    for (const Case& c : cases) {
      // Each row runs once per dialect, so the message has to say which pass failed.
      EXPECT_EQ(lex.get_word(c.word, c.tag, c.stress, nullptr), british ? c.gb : c.us)
          << c.word << (british ? " (British)" : " (American)");
    }
  }
}

TEST(LexiconStress, AppliesStressValues) {
  struct Case {
    const char* in;
    std::optional<double> stress;
    const char* want;
  };
  // Below -1 all marks go. At -1 an old secondary mark is dropped and the primary one becomes
  // secondary, so "kˈatˌa" gives "kˌata". On an unmarked word 0 to 1 adds a secondary mark and
  // more than 1 a primary one; on a word with only a secondary mark, 1 is enough to raise it.
  // Without a vowel, as in "st", nothing is added.
  const Case cases[] = {
      {"ˈabc", {}, "ˈabc"},   {"ˈabc", -2, "abc"},  {"ˈabc", -1, "ˌabc"},   {"ˈabc", 0, "ˌabc"},
      {"ˈabc", -0.5, "ˌabc"}, {"ˈabc", 1, "ˈabc"},  {"kat", 2, "kˈat"},     {"kat", 0.5, "kˌat"},
      {"kat", 0, "kˌat"},     {"kat", 1, "kˌat"},   {"st", 2, "st"},        {"st", 0.5, "st"},
      {"kˌat", 1, "kˈat"},    {"kˌat", 2, "kˈat"},  {"kˌat", -0.5, "kˌat"}, {"kˈatˌa", -1, "kˌata"},
      {"kˈatˌa", -3, "kata"}, {"kat", 1.5, "kˈat"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(apply_stress(c.in, c.stress), c.want)
        << c.in << " " << (c.stress ? std::to_string(*c.stress) : "none");
  }
  // Each mark moves right to the next vowel. Both marks here land before the same "a" and are
  // kept, not merged.
  EXPECT_EQ(restress("ˈkˈat"), "kˈˈat");
  // With no vowel to move to, the mark stays where it was.
  EXPECT_EQ(restress("ˈst"), "ˈst");
  EXPECT_EQ(restress("kˈstɑ"), "kstˈɑ");
}

TEST(LexiconSuffixes, VoicingVowelAndFlap) {
  // A t turns into ɾ only in American readings and only after a suitable sound: "kˈæt" gives
  // "kˈæɾᵻd", but "ˈæst" keeps its t after s. British readings that end in ə or ː have no -ing
  // form here, hence std::nullopt. Empty phonemes stay empty for -s and -ed.
  const std::tuple<const char*, bool, const char*, const char*, std::optional<std::string>>
      cases[] = {
          // phonemes, British, +s, +ed, +ing
          {"kˈæt", false, "kˈæts", "kˈæɾᵻd", "kˈæɾɪŋ"},
          {"kˈæt", true, "kˈæts", "kˈætɪd", "kˈætɪŋ"},
          {"bˈɑks", false, "bˈɑksᵻz", "bˈɑkst", "bˈɑksɪŋ"},
          {"nˈid", false, "nˈidz", "nˈidᵻd", "nˈidɪŋ"},
          {"nˈid", true, "nˈidz", "nˈidɪd", "nˈidɪŋ"},
          {"sˈOfə", true, "sˈOfəz", "sˈOfəd", std::nullopt},
          {"spˈɑː", true, "spˈɑːz", "spˈɑːd", std::nullopt},
          {"sˈOfə", false, "sˈOfəz", "sˈOfəd", "sˈOfəɪŋ"},
          {"ˈæst", false, "ˈæsts", "ˈæstᵻd", "ˈæstɪŋ"},
          {"t", false, "ts", "tɪd", "tɪŋ"},
          {"", false, "", "", std::nullopt},
      };
  for (const auto& [p, british, s, ed, ing] : cases) {
    EXPECT_EQ(append_s(p, british), s) << p;
    EXPECT_EQ(append_ed(p, british), ed) << p;
    EXPECT_EQ(append_ing(p, british), ing) << p;
  }
}

}  // namespace
}  // namespace lexiphon
