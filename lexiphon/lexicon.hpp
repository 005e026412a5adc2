#pragma once
// Pronunciation lexicons of one English variant: gold and silver maps, case fallbacks,
// per-tag entries, special cases, letter-by-letter spelling, and the suffix and stress rules.
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>

namespace lexiphon {

/// Readings by tag key; a null reading means there is none under that key.
using TagMap = std::map<std::string, std::optional<std::string>, std::less<>>;
/// One reading for every use of the word, or readings by part of speech.
using PhonemeEntry = std::variant<std::string, TagMap>;
using Dictionary = std::unordered_map<std::string, PhonemeEntry>;

/// What the pipeline knows of the word after the one being looked up.
struct LookupContext {
  bool next_to = false;
  std::optional<bool> next_vowel;
};

/// A lexicon document that does not parse; `what()` is the parser's message.
class LexiconError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// Parses a lexicon document: one JSON object from word to a phoneme string or to an object
/// from tag key to a phoneme string or null.
Dictionary parse_dictionary(std::string_view json);

/// The parent of a Penn Treebank tag ("VBD" gives "VERB"); other tags are their own parent.
std::string get_parent_tag(std::string_view tag);

/// Stress marks removed, demoted, promoted or inserted by a stress value.
std::string apply_stress(std::string_view phonemes, std::optional<double> stress);

/// Each stress mark moved to just before the vowel that follows it.
std::string restress(std::string_view phonemes);

/// The spoken suffixes attached to a stem's phonemes.
std::string append_s(std::string_view phonemes, bool british);
std::string append_ed(std::string_view phonemes, bool british);
std::optional<std::string> append_ing(std::string_view phonemes, bool british);

class Lexicon {
 public:
  /// The lexicon of the variant from the embedded documents; a document that does not parse
  /// throws `LexiconError` with its failure message.
  explicit Lexicon(bool british);
  /// A lexicon from given maps (tests, and the downloaded files that replace the embedded).
  Lexicon(bool british, std::shared_ptr<const Dictionary> gold,
          std::shared_ptr<const Dictionary> silver);

  bool british() const { return british_; }
  const Dictionary& gold() const { return *gold_; }
  const Dictionary& silver() const { return *silver_; }
  void set_gold(std::shared_ptr<const Dictionary> gold) { gold_ = std::move(gold); }
  void set_silver(std::shared_ptr<const Dictionary> silver) { silver_ = std::move(silver); }

  /// Stress the pipeline gives words in mixed case and all in capitals.
  static constexpr double kCapStressMixed = 0.5;
  static constexpr double kCapStressUpper = 2.0;

  /// The map's entry for the word or its lower-case or capitalised form.
  static const PhonemeEntry* entry(const Dictionary& map, std::string_view word);
  static std::optional<std::string> resolve_phonemes(const PhonemeEntry& entry,
                                                     std::string_view tag,
                                                     const LookupContext* context);
  /// "%", "&", "+" and "@" with the words read in their place.
  static const std::map<std::string, std::string, std::less<>>& get_symbols();

  bool has(std::string_view word) const;
  bool is_known(std::string_view word) const;
  std::optional<std::string> lookup(std::string_view word, std::string_view tag,
                                    std::optional<double> stress,
                                    const LookupContext* context) const;
  std::optional<std::string> get_special_case(std::string_view word, std::string_view tag,
                                              std::optional<double> stress,
                                              const LookupContext* context) const;
  std::optional<std::string> get_nnp(std::string_view word) const;
  /// The pipeline's one entry point for a word's phonemes.
  std::optional<std::string> get_word(std::string_view word, std::string_view tag,
                                      std::optional<double> stress,
                                      const LookupContext* context) const;

  std::optional<std::string> stem_s(std::string_view word, std::string_view tag,
                                    std::optional<double> stress,
                                    const LookupContext* context) const;
  std::optional<std::string> stem_ed(std::string_view word, std::string_view tag,
                                     std::optional<double> stress,
                                     const LookupContext* context) const;
  std::optional<std::string> stem_ing(std::string_view word, std::string_view tag,
                                      std::optional<double> stress,
                                      const LookupContext* context) const;

 private:
  bool british_;
  std::shared_ptr<const Dictionary> gold_;
  std::shared_ptr<const Dictionary> silver_;
};

}  // namespace lexiphon
