#include "lexiphon/tagger.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lexiphon {
namespace {

const char* kClasses = "DT\r\n NN \nVB\nVBD\nJJ";

std::vector<std::string> tags_of(const std::vector<Tag>& tags) {
  std::vector<std::string> out;
  for (const Tag& t : tags) out.push_back(t.tag);
  return out;
}

TEST(Tagger, NormalisesContextWords) {
  const std::pair<const char*, const char*> cases[] = {
      {"1999", "!YEAR"},        {"+123", "!YEAR"}, {"12345", "!DIGITS"}, {"3rd", "!DIGITS"},
      {"well-read", "!HYPHEN"}, {"-5", "-5"},      {"The", "The"},       {"+12", "+12"},
      {"12-13", "!HYPHEN"},     {"abcd", "abcd"}};
  for (auto [word, want] : cases) EXPECT_EQ(normalise_context_word(word), want) << word;
}

TEST(Tagger, EmptyInputAndNoMatchingFeatures) {
  PerceptronTagger tagger("{}", kClasses, "{}");
  EXPECT_TRUE(tagger.tag({}).empty());
  // Every class scores 0 and the last one wins the tie.
  auto tags = tagger.tag({"cat"});
  ASSERT_EQ(tags.size(), 1u);
  EXPECT_EQ(tags[0].tag, "JJ");
  EXPECT_EQ(tags[0].word, "cat");
  EXPECT_EQ(tags[0].confidence, 0.0f);
}

TEST(Tagger, DictionaryWinsAndFeedsTheNextWord) {
  // The classifier would call "the" a verb; the dictionary says DT, and the next word sees it.
  PerceptronTagger tagger(R"({"i word the": {"VB": 5}, "i-1 tag DT": {"NN": 1.5, "VB": 1},
                             "i-2 tag DT": {"VBD": 3}})",
                          kClasses, R"({"the": "DT"})");
  auto tags = tagger.tag({"the", "cat", "sat"});
  EXPECT_EQ(tags_of(tags), (std::vector<std::string>{"DT", "NN", "VBD"}));
  EXPECT_EQ(tags[0].confidence, 1.0f);
  EXPECT_FLOAT_EQ(tags[1].confidence, 1.5f);
  EXPECT_FLOAT_EQ(tags[2].confidence, 3.0f);
}

TEST(Tagger, FormsTheFourteenFeatureKeys) {
  // One weight per key, each to its own class index by value, so the score of a class tells
  // which keys fired: every key below must be formed exactly as written.
  const std::vector<std::string> keys = {
      "bias",
      "i suffix row",
      "i pref1 A",
      "i-1 tag -START-",
      "i-2 tag -START2-",
      "i tag+i-2 tag -START- -START2-",
      "i word Arrow",
      "i-1 tag+i word -START- Arrow",
      "i-1 word -START2-",
      "i-2 word -START-",
      "i+1 word !YEAR",
      "i+2 word -END-",
      "i+1 suffix EAR",
      "i-1 suffix T2-",
  };
  std::string weights = "{";
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (i) weights += ",";
    weights += "\"" + keys[i] + "\": {\"NN\": 1}";
  }
  weights += "}";
  PerceptronTagger tagger(weights, kClasses, "{}");
  auto tags = tagger.tag({"Arrow", "1999"});
  EXPECT_EQ(tags[0].tag, "NN");
  EXPECT_FLOAT_EQ(tags[0].confidence, 14.0f);

  // Key 7 keeps the case of the word: "arrow" misses "i word Arrow" and the key with it.
  auto lower = tagger.tag({"arrow", "1999"});
  EXPECT_FLOAT_EQ(lower[0].confidence, 11.0f);  // nor "i pref1 A"
}

TEST(Tagger, PredictAddsCountTimesWeightAndLaterClassesWinTies) {
  AveragedPerceptron model(R"({"a": {"NN": 0.1, "VB": 0.3}, "b": {"NN": 0.2}, "c": {"VB": 9},
                              "tie": {"NN": 1, "DT": 1}, "x": {"NOPE": 50}})",
                           kClasses);
  auto [cls, score] = model.predict({{"a", 2}, {"b", 1}, {"c", 0}, {"missing", 4}});
  EXPECT_EQ(cls, "VB");
  EXPECT_EQ(score, 2.0f * 0.3f);
  EXPECT_EQ(model.predict({{"tie", 1}}).first, "NN");
  EXPECT_EQ(model.predict({{"x", 1}}).first, "JJ");  // a class outside the list never wins
  EXPECT_EQ(model.classes(), (std::vector<std::string>{"DT", "NN", "VB", "VBD", "JJ"}));
  EXPECT_EQ(AveragedPerceptron("{}", "DT\nNN\n").classes(), (std::vector<std::string>{"DT", "NN"}));
  EXPECT_THROW(AveragedPerceptron("{}", "").predict({}), TaggerError);
}

TEST(Tagger, RefusesDocumentsThatDoNotParse) {
  try {
    PerceptronTagger("{", kClasses, "{}");
    ADD_FAILURE();
  } catch (const TaggerError& e) {
    EXPECT_STREQ(e.what(), "Failed to parse weights.json");
  }
  try {
    PerceptronTagger("{}", kClasses, R"({"the": 3})");
    ADD_FAILURE();
  } catch (const TaggerError& e) {
    EXPECT_STREQ(e.what(), "Failed to parse tags.json");
  }
}

}  // namespace
}  // namespace lexiphon
