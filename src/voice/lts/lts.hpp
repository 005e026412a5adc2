#pragma once
// Letter-to-sound rules: a pronunciation from spelling alone, for words no lexicon knows.
// The result is written in the voice's phoneme symbols, American or British.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app_lib::voice::lts {

/// One sound of a word.
struct Unit {
  std::string text;    // one or two voice symbols
  bool vowel = false;  // a syllable nucleus, which may carry stress
  bool long_ = false;  // a tense or long vowel, never reduced

  bool operator==(const Unit&) const = default;
};

/// The word lowercased, then all but its ASCII letters dropped (digits, apostrophes, hyphens,
/// other letters); the Kelvin sign and the dotted capital I lowercase to "k" and "i".
std::string letters(std::string_view word);

/// The positions of the vowel units, in order.
std::vector<std::size_t> vowel_positions(const std::vector<Unit>& units);

/// The sounds of lowercase ASCII letters, read left to right by chunk, pair and single-letter
/// rules.
std::vector<Unit> to_units(std::string_view letters, bool british);

/// Which vowel unit (counted among the vowel units) takes the primary stress; absent when
/// there is no vowel unit.
std::optional<std::size_t> stress(const std::vector<Unit>& units, std::string_view letters);

/// The word's pronunciation with its stress mark and reduced unstressed vowels; empty when
/// the word holds no ASCII letter.
std::string word(std::string_view word, bool british);

}  // namespace app_lib::voice::lts
