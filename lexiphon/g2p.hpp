#pragma once
// The grapheme-to-phoneme pipeline: pronunciation links, tokens, tags, lexicon lookups from
// the last token to the first, numbers, hyphenated words and a pluggable fallback.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "lexicon.hpp"
#include "log.hpp"
#include "tagger.hpp"

namespace lexiphon {

/// Written for a token that has no phonemes.
inline constexpr std::string_view kNoPhonemes = "❓";

struct MToken {
  std::string text;
  std::string tag = "NN";
  std::string whitespace = " ";
  std::optional<std::string> phonemes;
  std::optional<double> stress;
  std::string flags;
};

/// One recognised pronunciation link over the link-free text: a stress value, phonemes or
/// flags for the tokens inside [start, end).
struct LinkMarker {
  enum class Kind { Stress, Phonemes, Flags };
  std::size_t start = 0;
  std::size_t end = 0;
  Kind kind = Kind::Stress;
  double stress = 0;
  std::string text;
};

struct FallbackError {
  enum class Kind { NoPhonemes };
  Kind kind = Kind::NoPhonemes;
  std::string word;
  /// "no phonemes matched for '<word>'".
  std::string message() const;
};

struct G2PError {
  FallbackError fallback;
  std::string message() const { return fallback.message(); }
  /// The error as a developer reads it in the log.
  std::string debug() const;
};

/// Phonemes for a word none of the pipeline's own steps can pronounce.
class Fallback {
 public:
  virtual ~Fallback() = default;
  virtual std::variant<std::string, FallbackError> phonemize(std::string_view word) const = 0;
};

/// What a language adds after the lexicon; English tries the suffix rules without context.
class LanguageRules {
 public:
  virtual ~LanguageRules() = default;
  virtual std::optional<std::string> apply_rules(std::string_view word, std::string_view tag,
                                                 const Lexicon& lexicon) const = 0;
};

class English final : public LanguageRules {
 public:
  std::optional<std::string> apply_rules(std::string_view word, std::string_view tag,
                                         const Lexicon& lexicon) const override;
};

struct G2POutput {
  std::string phonemes;
  std::vector<MToken> tokens;
};

class G2P {
 public:
  /// The variant's embedded lexicon and tagger, without a fallback.
  explicit G2P(bool british);
  static G2P with_fallback(bool british, std::unique_ptr<Fallback> fallback);
  /// A pipeline over given parts (tests).
  G2P(Lexicon lexicon, std::shared_ptr<const PerceptronTagger> tagger,
      std::unique_ptr<Fallback> fallback);

  std::variant<G2POutput, G2PError> g2p(std::string_view text) const;

  Lexicon& lexicon() { return lexicon_; }
  const Lexicon& lexicon() const { return lexicon_; }

 private:
  Lexicon lexicon_;
  std::shared_ptr<const PerceptronTagger> tagger_;
  std::unique_ptr<LanguageRules> rules_;
  std::unique_ptr<Fallback> fallback_;
};

/// The text with links replaced by their visible text, and the links that carry a value.
std::pair<std::string, std::vector<LinkMarker>> preprocess_links(std::string_view text);

/// The tokens of each run of non-white-space characters, with their byte ranges.
std::vector<std::pair<MToken, std::pair<std::size_t, std::size_t>>> tokenize_with_offsets(
    std::string_view text);

}  // namespace lexiphon
