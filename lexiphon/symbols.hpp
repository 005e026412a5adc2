#pragma once
// The symbol sets of the suffix, stress and context rules.
#include <string_view>

namespace lexiphon {

/// A syllable nucleus: the symbol a stress mark stands before.
inline bool is_vowel(char32_t c) {
  return std::u32string_view(U"AIOQWYaiuæɑɒɔəɛɜɪʊʌᵻ").find(c) != std::u32string_view::npos;
}

/// A symbol after which an American "t" before a suffix becomes a flap.
inline bool is_flap_before(char32_t c) {
  return std::u32string_view(U"AIOWYiuæɑəɛɪɹʊʌ").find(c) != std::u32string_view::npos;
}

/// The consonants that tell the word before whether a vowel sound follows.
inline bool is_consonant(char32_t c) {
  return std::u32string_view(U"bdfhjklmnpstvwzðŋɡɹɾʃʒʤʧθ").find(c) != std::u32string_view::npos;
}

}  // namespace lexiphon
