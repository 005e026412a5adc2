/*
 * Reads a word from its spelling in three passes that word() runs in order. letters() reduces the
 * text to lowercase ASCII, to_units() turns those letters into sounds flagged as vowel or long,
 * and stress() picks one vowel by looking at the ending. word() then joins the sounds, marks the
 * chosen vowel and weakens most short vowels elsewhere. to_units() and stress() expect the output
 * of letters(), since their rules compare lowercase ASCII only.
 */
#include "voice/lts/lts.hpp"

#include <array>
#include <initializer_list>
#include <vector>

namespace app_lib::voice::lts {
namespace {

// "y" is not counted here; the places that treat it as a vowel test for it themselves.
bool is_vowel_letter(char c) { return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u'; }

// The vowels that differ between the two accents; the other sounds are written directly in the
// rules.
struct Accent {
  std::string_view short_a, short_o, long_o, ar, or_, er;
};
constexpr Accent kAmerican{"æ", "ɑ", "O", "ɑɹ", "ɔɹ", "ɜɹ"};
constexpr Accent kBritish{"a", "ɒ", "Q", "ɑː", "ɔː", "ɜː"};

Unit consonant(std::string_view text) { return {std::string(text), false, false}; }
Unit short_vowel(std::string_view text) { return {std::string(text), true, false}; }
Unit long_vowel(std::string_view text) { return {std::string(text), true, true}; }

// A letter group read as a whole, which may give several units: "tion" carries its own vowel, and
// stress() counts it.
struct Chunk {
  std::string_view letters;
  std::vector<Unit> units;
};

// The chunk at `i`, from the candidates tried in order.
const Chunk* chunk_at(std::string_view letters, std::size_t i,
                      std::initializer_list<std::string_view> candidates) {
  static const std::array<Chunk, 12> kChunks = {{
      {"tion", {consonant("ʃ"), short_vowel("ə"), consonant("n")}},
      {"sion", {consonant("ʒ"), short_vowel("ə"), consonant("n")}},
      {"cian", {consonant("ʃ"), short_vowel("ə"), consonant("n")}},
      {"ture", {consonant("ʧ"), short_vowel("ə"), consonant("ɹ")}},
      {"eigh", {long_vowel("A")}},
      {"augh", {long_vowel("ɔ")}},
      {"ough", {long_vowel("ɔ")}},
      {"igh", {long_vowel("I")}},
      {"tch", {consonant("ʧ")}},
      {"sch", {consonant("s"), consonant("k")}},
      {"chr", {consonant("k"), consonant("ɹ")}},
      {"que", {consonant("k")}},
  }};
  for (std::string_view candidate : candidates) {
    // compare() clamps at the end of the word, so a candidate longer than what is left simply does
    // not match.
    if (letters.compare(i, candidate.size(), candidate) != 0) continue;
    for (const Chunk& chunk : kChunks) {
      if (chunk.letters == candidate) return &chunk;
    }
  }
  return nullptr;
}

}  // namespace

std::string letters(std::string_view word) {
  std::string out;
  for (std::size_t i = 0; i < word.size(); ++i) {
    char c = word[i];
    if (c >= 'A' && c <= 'Z') {
      out += static_cast<char>(c - 'A' + 'a');
    } else if (c >= 'a' && c <= 'z') {
      // Bytes of other multi-byte characters fall in neither range and match no branch, so they
      // drop out one at a time.
      out += c;
    } else if (word.compare(i, 3, "\xE2\x84\xAA") == 0) {
      // Lowercasing comes before the filter, and two capitals lowercase to ASCII: the Kelvin
      // sign to "k" and the dotted capital I to "i" with a combining dot.
      out += 'k';
      // With the loop's own step this passes all three bytes of the sign.
      i += 2;
    } else if (word.compare(i, 2, "\xC4\xB0") == 0) {
      out += 'i';
      i += 1;
    }
  }
  return out;
}

std::vector<std::size_t> vowel_positions(const std::vector<Unit>& units) {
  std::vector<std::size_t> positions;
  for (std::size_t i = 0; i < units.size(); ++i) {
    if (units[i].vowel) positions.push_back(i);
  }
  return positions;
}

std::vector<Unit> to_units(std::string_view letters, bool british) {
  const Accent& accent = british ? kBritish : kAmerican;
  const std::size_t n = letters.size();
  // Reads past the end give a NUL, which no rule matches, so the lookaheads below need no bounds
  // checks.
  auto at = [&](std::size_t i) { return i < n ? letters[i] : '\0'; };
  std::vector<Unit> units;
  auto emit = [&](const std::vector<Unit>& more) {
    units.insert(units.end(), more.begin(), more.end());
  };

  std::size_t i = 0;
  while (i < n) {
    const char c = letters[i];
    const std::size_t left = n - i;
    // Words of one or two letters keep their "e", as in "be". A final "e" that belongs to a chunk
    // or pair, as in "blue" or "unique", was consumed earlier and does not get here.
    if (c == 'e' && n >= 3 && i == n - 1) break;  // final silent e

    const Chunk* chunk = nullptr;
    // "que" is tried just for the last three letters: "unique" ends in a plain "k", while "queen"
    // falls through to the "qu" pair and gets "k" and "w".
    if (left == 3) {
      chunk = chunk_at(letters, i, {"igh", "tch", "sch", "chr", "que"});
    } else if (left >= 4) {
      chunk = chunk_at(letters, i, {"tion", "sion", "cian", "ture", "eigh", "augh", "ough"});
      if (!chunk) chunk = chunk_at(letters, i, {"igh", "tch", "sch", "chr"});
    }
    if (chunk) {
      emit(chunk->units);
      i += chunk->letters.size();
      continue;
    }

    if (left >= 2) {
      std::string_view pair = letters.substr(i, 2);
      const bool at_start = i == 0;
      const bool before_vowel = is_vowel_letter(at(i + 2));
      bool matched = true;
      if (pair == "ph") {
        emit({consonant("f")});
      } else if (pair == "sh") {
        emit({consonant("ʃ")});
      } else if (pair == "ch") {
        // "chlorine" starts with "k", "chin" with "ʧ".
        bool hard = at_start && n >= 3 && (letters[2] == 'r' || letters[2] == 'l');
        emit({consonant(hard ? "k" : "ʧ")});
      } else if (pair == "th") {
        emit({consonant("θ")});
      } else if (pair == "wh") {
        emit({consonant("w")});
      } else if (pair == "ck") {
        emit({consonant("k")});
      } else if (pair == "ng") {
        emit({consonant("ŋ")});
      } else if (pair == "qu") {
        emit({consonant("k"), consonant("w")});
      } else if (pair == "gh") {
        // silent
      } else if (pair == "kn" && at_start) {
        emit({consonant("n")});
      } else if (pair == "wr" && at_start) {
        emit({consonant("ɹ")});
      } else if (pair == "ps" && at_start) {
        emit({consonant("s")});
      } else if (pair == "pn" && at_start) {
        emit({consonant("n")});
      } else if (pair == "ee" || pair == "ea" || pair == "ie") {
        emit({long_vowel("i")});
      } else if (pair == "ei" || pair == "ai" || pair == "ay") {
        emit({long_vowel("A")});
      } else if (pair == "oa") {
        emit({long_vowel(accent.long_o)});
      } else if (pair == "oo") {
        emit({long_vowel("u")});
      } else if (pair == "ou") {
        emit({long_vowel("W")});
      } else if (pair == "ow") {
        // At the end of the word, as in "snow", the long o; elsewhere, as in "town", the other
        // diphthong.
        emit({long_vowel(i + 2 == n ? accent.long_o : "W")});
      } else if (pair == "oi" || pair == "oy") {
        emit({long_vowel("Y")});
      } else if (pair == "au" || pair == "aw") {
        emit({long_vowel("ɔ")});
      } else if (pair == "ew" || pair == "eu") {
        emit({consonant("j"), long_vowel("u")});
      } else if (pair == "ue") {
        emit({long_vowel("u")});
      } else if (pair == "ar" && !before_vowel) {
        // Before a vowel the "r" is left to the single-letter rules. So "car" takes this unit, but
        // in "care" the "a" is read alone and lengthened by the final "e".
        emit({long_vowel(accent.ar)});
      } else if (pair == "or" && !before_vowel) {
        emit({long_vowel(accent.or_)});
      } else if ((pair == "er" || pair == "ir" || pair == "ur") && !before_vowel) {
        emit({short_vowel(accent.er)});
      } else {
        matched = false;
      }
      if (matched) {
        // "gh" gets here too: it added no unit, yet its two letters must still be consumed.
        i += 2;
        continue;
      }
    }

    const bool vowel = is_vowel_letter(c);
    // The second of two equal consonants adds no sound: "letter" yields one "t". Doubled vowels
    // are exempt and each give a unit unless a pair rule took them.
    const bool doubled = i > 0 && !vowel && c == letters[i - 1];
    // The vowel, consonant, final "e" pattern: in "make" n is 4 and the "a" sits at 1, which is n
    // - 3. The position test also keeps letters[i + 1] in range.
    const bool lengthened =
        vowel && n > 3 && i == n - 3 && !is_vowel_letter(letters[i + 1]) && letters[n - 1] == 'e';
    const bool soft = at(i + 1) == 'e' || at(i + 1) == 'i' || at(i + 1) == 'y';
    // From here on `i` is the next letter and `i - 1` the current one; the cases below rely on
    // that.
    ++i;
    if (doubled) continue;
    switch (c) {
      case 'a':
        emit({lengthened ? long_vowel("A") : short_vowel(accent.short_a)});
        break;
      case 'c':
        emit({consonant(soft ? "s" : "k")});
        break;
      case 'e':
        emit({lengthened ? long_vowel("i") : short_vowel("ɛ")});
        break;
      case 'g':
        // A "g" that opens the word stays hard even before e, i or y: "get" has "ɡ", "magic" has
        // "ʤ".
        emit({consonant(soft && i - 1 != 0 ? "ʤ" : "ɡ")});
        break;
      case 'i':
        emit({lengthened ? long_vowel("I") : short_vowel("ɪ")});
        break;
      case 'j':
        emit({consonant("ʤ")});
        break;
      case 'o':
        emit({lengthened ? long_vowel(accent.long_o) : short_vowel(accent.short_o)});
        break;
      case 'q':
        emit({consonant("k")});
        break;
      case 'r':
        emit({consonant("ɹ")});
        break;
      case 's': {
        // Voiced between two vowel letters. In "rose" `i` is 3 here, so the test reads "o" at 1
        // and "e" at 3 and gives "z"; the silent "e" still counts as a neighbour.
        bool voiced = i >= 2 && is_vowel_letter(letters[i - 2]) && is_vowel_letter(at(i));
        emit({consonant(voiced ? "z" : "s")});
        break;
      }
      case 'u':
        emit({lengthened ? long_vowel("u") : short_vowel("ʌ")});
        break;
      case 'x':
        emit({consonant("k"), consonant("s")});
        break;
      case 'y':
        if (i - 1 == 0) {
          emit({consonant("j")});
        } else if (i == n) {
          emit({long_vowel("i")});
        } else {
          emit({short_vowel("ɪ")});
        }
        break;
      default:
        // The remaining letters are their own symbols; the unit copies the character, so the view
        // of a local does not outlive it.
        emit({consonant(std::string_view(&c, 1))});
    }
  }
  return units;
}

// The result is an index into the vowel units, not into `units`. A listed suffix puts the stress
// on the vowel just before it; other words take it on the first.
std::optional<std::size_t> stress(const std::vector<Unit>& units, std::string_view letters) {
  static constexpr std::array<std::string_view, 15> kSuffixes = {
      "ity", "ical", "ically", "ic",   "ics",   "ion",    "ions",   "ian",
      "ial", "ious", "ify",    "itis", "ology", "ometry", "ography"};
  const std::size_t vowels = vowel_positions(units).size();
  if (vowels == 0) return std::nullopt;
  if (vowels == 1) return 0;
  for (std::string_view suffix : kSuffixes) {
    if (!letters.ends_with(suffix)) continue;
    std::size_t k = 0;
    // `k` is how many vowel units the suffix accounts for. "electricity" has 5 vowels and "ity"
    // gives 2, so 5 - 2 - 1 = 2 stresses the third, in "tric".
    for (char c : suffix) k += is_vowel_letter(c) || c == 'y';
    // Endings such as "ion" and "ious" are spelled with several vowels but count as one syllable.
    // "nation" has 2 vowels, so the result is 2 - 1 - 1 = 0.
    if (suffix.size() > 2 && suffix[0] == 'i' && is_vowel_letter(suffix[1])) k = 1;
    if (k == 0) k = 1;
    // A word too short for the rule, such as "city" with 2 vowels against k = 2, takes the first
    // vowel; the check also keeps the unsigned subtraction from wrapping.
    return vowels >= k + 1 ? vowels - k - 1 : 0;
  }
  return 0;
}

std::string word(std::string_view text, bool british) {
  const std::string ls = letters(text);
  if (ls.empty()) return {};
  const std::vector<Unit> units = to_units(ls, british);
  const std::optional<std::size_t> stressed = stress(units, ls);
  std::string out;
  std::size_t vowel = 0;
  for (const Unit& unit : units) {
    if (!unit.vowel) {
      out += unit.text;
      continue;
    }
    std::string_view sound = unit.text;
    // "nation" comes out as "nˈæʃən": vowel 0 gets the mark, vowel 1 is the schwa from "tion".
    // With no vowel at all, `stressed` is empty and the consonants are written unmarked.
    if (stressed && vowel == *stressed) {
      (out += "ˈ") += sound;
    } else if (unit.long_ || sound.starts_with("ɪ") || sound.starts_with("ɜ")) {
      // Long vowels keep their sound unstressed, as do "ɪ" and the r-coloured "ɜ", which is not
      // flagged long. Other short vowels become schwa: American "sofa" gives "sˈɑfə".
      out += sound;
    } else {
      out += "ə";
    }
    ++vowel;
  }
  return out;
}

}  // namespace app_lib::voice::lts
