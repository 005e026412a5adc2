#pragma once
// The averaged-perceptron part-of-speech tagger: a dictionary of words with a fixed tag, and
// a classifier over fourteen context features for every other word.
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace lexiphon {

/// A tagger document that does not parse.
class TaggerError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class AveragedPerceptron {
 public:
  /// Weights: a JSON object from feature key to an object from class to weight; classes: one
  /// per line. Bad weights throw `TaggerError` with "Failed to parse weights.json".
  AveragedPerceptron(std::string_view weights, std::string_view classes);

  /// The best class for the features and its score; later classes win ties. An empty class
  /// list throws `TaggerError`.
  std::pair<std::string, float> predict(const std::map<std::string, int>& features) const;

  const std::vector<std::string>& classes() const { return classes_; }

 private:
  // Per feature, the weights as (class index, weight).
  std::unordered_map<std::string, std::vector<std::pair<std::size_t, float>>> weights_;
  std::vector<std::string> classes_;
};

struct Tag {
  std::string tag;
  std::string word;
  float confidence = 0;
};

class PerceptronTagger {
 public:
  PerceptronTagger(std::string_view weights, std::string_view classes, std::string_view tags);
  /// The tagger from the embedded documents, parsed once per process and shared.
  static std::shared_ptr<const PerceptronTagger> embedded();

  std::vector<Tag> tag(const std::vector<std::string>& words) const;

 private:
  std::unordered_map<std::string, std::string> tags_;
  AveragedPerceptron model_;
};

/// The word as the context features see it: "!HYPHEN", "!YEAR", "!DIGITS" or itself.
std::string normalise_context_word(std::string_view word);

}  // namespace lexiphon
