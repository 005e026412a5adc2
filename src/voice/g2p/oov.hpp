#pragma once
// The voice's fallback for words the outer pipeline cannot pronounce: the inner pipeline's
// own reading, then a split into two or three dictionary words, then letter-to-sound rules.
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "lexiphon/g2p.hpp"

namespace app_lib::voice::g2p {

/// IPA, with diphthongs and affricates written as two letters joined by U+200D, rewritten in
/// the voice's symbols; American readings also lose their length marks.
std::string ipa_to_kokoro(std::string_view ipa, bool british);

/// The parts concatenated, every primary stress after the first part made secondary, so a
/// compound carries its main stress on its first part.
std::string join_stressed(const std::vector<std::string>& parts);

class Oov final : public lexiphon::Fallback {
 public:
  /// `inner` is a pipeline of the same accent without a fallback, keeping the built-in
  /// lexicons.
  Oov(lexiphon::G2P inner, bool british);

  /// The word in the voice's symbols, or `NoPhonemes` when no step reads it.
  std::variant<std::string, lexiphon::FallbackError> phonemize(
      std::string_view word) const override;

  /// The inner lexicon's reading of one piece of a word, by exact spelling, gold before silver.
  std::optional<std::string> compound(std::string_view part) const;

 private:
  std::optional<std::string> inner_reading(std::string_view word) const;
  std::optional<std::string> split(std::string_view word) const;

  lexiphon::G2P inner_;
  bool british_;
  // No part longer than the longest word of the inner lexicon can be found, which keeps the
  // search for splits of a very long word short.
  std::size_t longest_ = 0;
};

}  // namespace app_lib::voice::g2p
