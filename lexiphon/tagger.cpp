/*
 * Assigns a part-of-speech tag to each word of a sentence, from left to right. A word in the fixed
 * tag table takes its tag from there; for the others, features of the word, its neighbours and the
 * two previous tags are scored by a linear model. Each chosen tag feeds the features of the next
 * two words, so the words must be handled in order. Malformed JSON in the weights or tags raises
 * TaggerError at construction.
 */
#include "tagger.hpp"

#include <nlohmann/json.hpp>

#include "data.hpp"
#include "utf8.hpp"

namespace lexiphon {
namespace {

std::string trim(std::string_view s) {
  const auto space = [](char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
  };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return std::string(s);
}

// The last three characters, or the whole text when shorter.
std::string suffix(std::string_view word) {
  // Counts code points and not bytes, so a multi-byte character is never cut.
  const auto cps = utf8::decode(word);
  if (cps.size() <= 3) return std::string(word);
  return utf8::encode(std::vector<char32_t>(cps.end() - 3, cps.end()));
}

std::string first_char(std::string_view word) {
  const auto cps = utf8::decode(word);
  return cps.empty() ? std::string() : utf8::encode(cps.front());
}

}  // namespace

std::string normalise_context_word(std::string_view word) {
  // The hyphen test comes before the digit tests, so "1984-85" is "!HYPHEN", "1984" is "!YEAR" and
  // "12345" is "!DIGITS". A word that starts with a hyphen passes through unchanged.
  if (word.find('-') != std::string_view::npos && !word.starts_with('-')) return "!HYPHEN";
  if (word.size() == 4) {
    std::string_view digits = word.starts_with('+') ? word.substr(1) : word;
    bool all = !digits.empty();
    for (char c : digits) all = all && c >= '0' && c <= '9';
    if (all) return "!YEAR";
  }
  if (!word.empty() && word[0] >= '0' && word[0] <= '9') return "!DIGITS";
  return std::string(word);
}

AveragedPerceptron::AveragedPerceptron(std::string_view weights, std::string_view classes) {
  // Lines as a text reader sees them: a final line break ends the last line, no empty one.
  std::size_t start = 0;
  while (start < classes.size()) {
    std::size_t end = classes.find('\n', start);
    if (end == std::string_view::npos) end = classes.size();
    std::string_view line = classes.substr(start, end - start);
    if (line.ends_with('\r')) line.remove_suffix(1);
    classes_.push_back(trim(line));
    start = end + 1;
  }
  std::unordered_map<std::string, std::size_t> index;
  // Class names become indexes so that predict can add into a plain vector. emplace keeps the
  // first index if a name is repeated.
  for (std::size_t i = 0; i < classes_.size(); ++i) index.emplace(classes_[i], i);
  try {
    auto doc = nlohmann::json::parse(weights);
    if (!doc.is_object()) throw TaggerError("Failed to parse weights.json");
    weights_.reserve(doc.size());
    for (auto& [feature, by_class] : doc.items()) {
      if (!by_class.is_object()) throw TaggerError("Failed to parse weights.json");
      auto& row = weights_[feature];
      for (auto& [cls, w] : by_class.items()) {
        if (!w.is_number()) throw TaggerError("Failed to parse weights.json");
        // A class outside the list can never win; it is kept out of the sums.
        if (auto it = index.find(cls); it != index.end()) {
          row.emplace_back(it->second, w.get<float>());
        }
      }
    }
  } catch (const nlohmann::json::exception&) {
    throw TaggerError("Failed to parse weights.json");
  }
}

std::pair<std::string, float> AveragedPerceptron::predict(
    const std::map<std::string, int>& features) const {
  // Without this check the code below would read element 0 of an empty vector.
  if (classes_.empty()) throw TaggerError("the tagger has no classes");
  std::vector<float> scores(classes_.size(), 0.0f);
  for (const auto& [feature, count] : features) {
    if (count == 0) continue;
    auto it = weights_.find(feature);
    if (it == weights_.end()) continue;
    for (const auto& [cls, w] : it->second) scores[cls] += static_cast<float>(count) * w;
  }
  std::size_t best = 0;
  for (std::size_t i = 1; i < scores.size(); ++i) {
    // A tie goes to the later class, so the order of the class list matters: scores 0, 2, 2 pick
    // index 2. If no feature has weights, all scores stay 0 and the last class wins.
    if (scores[i] >= scores[best]) best = i;
  }
  return {classes_[best], scores[best]};
}

PerceptronTagger::PerceptronTagger(std::string_view weights, std::string_view classes,
                                   std::string_view tags)
    : model_(weights, classes) {
  try {
    auto doc = nlohmann::json::parse(tags);
    if (!doc.is_object()) throw TaggerError("Failed to parse tags.json");
    for (auto& [word, tag] : doc.items()) {
      if (!tag.is_string()) throw TaggerError("Failed to parse tags.json");
      tags_.emplace(word, tag.get<std::string>());
    }
  } catch (const nlohmann::json::exception&) {
    throw TaggerError("Failed to parse tags.json");
  }
}

std::shared_ptr<const PerceptronTagger> PerceptronTagger::embedded() {
  static const auto tagger =
      std::make_shared<const PerceptronTagger>(data::weights(), data::classes(), data::tags());
  return tagger;
}

std::vector<Tag> PerceptronTagger::tag(const std::vector<std::string>& words) const {
  // Two markers on each side keep every neighbour index in range: word i sits at i + 2, and for
  // the last word i + 4 is the final "-END2-".
  std::vector<std::string> context = {"-START-", "-START2-"};
  for (const std::string& w : words) context.push_back(normalise_context_word(w));
  context.push_back("-END-");
  context.push_back("-END2-");

  std::vector<Tag> out;
  out.reserve(words.size());
  std::string prev = "-START-";
  std::string prev2 = "-START2-";
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    // The confidence of 1 stands for words found in the table.
    Tag t{{}, word, 1.0f};
    if (auto it = tags_.find(word); it != tags_.end()) {
      t.tag = it->second;
    } else {
      std::map<std::string, int> f;
      // The feature names are keys into the weights and must match them to the letter, spaces
      // included; predict skips an unknown name silently.
      auto add = [&](std::string key) { f[std::move(key)] = 1; };
      add("bias");
      add("i suffix " + suffix(word));
      add("i pref1 " + first_char(word));
      add("i-1 tag " + prev);
      add("i-2 tag " + prev2);
      add("i tag+i-2 tag " + prev + " " + prev2);
      add("i word " + context[i + 2]);
      add("i-1 tag+i word " + prev + " " + context[i + 2]);
      add("i-1 word " + context[i + 1]);
      add("i-2 word " + context[i]);
      add("i+1 word " + context[i + 3]);
      add("i+2 word " + context[i + 4]);
      // Neighbour suffixes come from the normalised words, so a following "1984" contributes "EAR"
      // from "!YEAR", whereas the current word's own suffix uses its raw text.
      add("i+1 suffix " + suffix(context[i + 3]));
      add("i-1 suffix " + suffix(context[i + 1]));
      auto [cls, score] = model_.predict(f);
      t.tag = std::move(cls);
      // This is the raw sum of weights, not a probability, so it is not confined to the range 0 to
      // 1.
      t.confidence = score;
    }
    // The older tag has to be shifted before prev is overwritten, and t.tag copied before t is
    // moved into the result.
    prev2 = std::move(prev);
    prev = t.tag;
    out.push_back(std::move(t));
  }
  return out;
}

}  // namespace lexiphon
