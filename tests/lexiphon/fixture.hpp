/*
 * Supplies a lexicon built from two short JSON dictionaries, so that expected readings in the
 * tests do not depend on the full generated data.
 */
#pragma once
// A small lexicon holding the words the rules under test need, for both variants.
#include <memory>
#include <string>

#include "lexiphon/lexicon.hpp"

namespace lexiphon::testing {

// Covers the entry shapes a lookup can meet: a plain string, a tag map with DEFAULT, a null
// reading under "live", and "lead" with no DEFAULT. "kat" carries no stress mark, so any stress a
// rule adds is visible.
inline constexpr const char* kGold = R"({
  "A": "ˈA", "B": "bˈi", "C": "sˈi", "E": "ˈi", "K": "kˈA", "M": "ˈɛm", "N": "ˈɛn",
  "S": "ˈɛs", "T": "tˈi", "U": "jˈu", "V": "vˈi", "X": "ˈɛks", "Z": "zˈi", "Q": "kjˈu",
  "to": "tˈu", "am": "ˈæm", "percent": "pəɹsˈɛnt", "and": "ˈænd", "versus": "vˈɜɹsəs",
  "dot": "dˈɑt", "slash": "slˈæʃ", "plus": "plˈʌs", "at": "ˈæt",
  "used": {"VBD": "jˈust", "DEFAULT": "jˈuzd"},
  "read": {"VBD": "ɹˈɛd", "VBN": "ɹˈɛd", "DEFAULT": "ɹˈid"},
  "live": {"JJ": null, "ADJ": "lˈIv", "DEFAULT": "lˈɪv"},
  "wind": {"None": "wˈɪnd", "VB": "wˈInd", "DEFAULT": "wˈɪnd"},
  "lead": {"NN": "lˈɛd"},
  "paris": "pˈɛɹɪs", "cat": "kˈæt", "box": "bˈɑks", "party": "pˈɑɹɾi", "agree": "əɡɹˈi",
  "need": "nˈid", "make": "mˈAk", "run": "ɹˈʌn", "picnic": "pˈɪknɪk", "wait": "wˈAt",
  "apple": "ˈæpəl", "pear": "pˈɛɹ", "eight": "ˈAt", "well": "wˈɛl", "known": "nˈOn",
  "one": "wˈʌn", "thousand": "θˈWzənd", "five": "fˈIv", "e": "ˈi", "kat": "kat",
  "tea": "tˈi", "spa": "spˈɑ", "bed": "bˈɛd", "fast": "fˈæst", "st": "st"
})";
// "paris" is also in kGold with another reading, so the result shows which dictionary answered.
inline constexpr const char* kSilver = R"({
  "glass": "ɡlˈæs", "glas": "ɡlˈɑs", "paris": "pˈæɹɪs", "sofa": "sˈOfə"
})";

// Both variants get the same words; only the flag differs.
inline Lexicon lexicon(bool british) {
  return Lexicon(british, std::make_shared<const Dictionary>(parse_dictionary(kGold)),
                 std::make_shared<const Dictionary>(parse_dictionary(kSilver)));
}

}  // namespace lexiphon::testing
