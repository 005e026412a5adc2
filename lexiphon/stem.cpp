// Suffix stripping with the spoken suffix attached again, and stress marks by stress value.
#include <algorithm>
#include <numeric>

#include "lexicon.hpp"
#include "symbols.hpp"
#include "utf8.hpp"

namespace lexiphon {
namespace {

// Code points here, unlike the UTF-8 strings of the same names in the lexicon code, because these
// rules work on decoded symbols.
constexpr char32_t kPrimary = U'ˈ';
constexpr char32_t kSecondary = U'ˌ';

bool in(std::u32string_view set, char32_t c) { return set.find(c) != std::u32string_view::npos; }

bool has_vowel(const std::vector<char32_t>& p) {
  return std::any_of(p.begin(), p.end(), [](char32_t c) { return is_vowel(c); });
}

std::vector<char32_t> replaced(std::vector<char32_t> p, char32_t from, char32_t to) {
  std::replace(p.begin(), p.end(), from, to);
  return p;
}

std::vector<char32_t> removed(std::vector<char32_t> p, char32_t what) {
  p.erase(std::remove(p.begin(), p.end(), what), p.end());
  return p;
}

// Returns 0 for empty input, which matches no symbol in the sets it is tested against.
char32_t last_symbol(std::string_view p) {
  const auto cps = utf8::decode(p);
  return cps.empty() ? 0 : cps.back();
}

// The symbol before the final one, or 0.
char32_t second_last_symbol(std::string_view p) {
  const auto cps = utf8::decode(p);
  return cps.size() < 2 ? 0 : cps[cps.size() - 2];
}

std::string drop_last_symbol(std::string_view p) {
  auto cps = utf8::decode(p);
  if (!cps.empty()) cps.pop_back();
  return utf8::encode(cps);
}

}  // namespace

// Gives each symbol its index as a sort key and each mark a key half a step before the next vowel.
// In "ˈkæt" the vowel has index 2, so the mark gets 1.5 and lands between "k" (1) and "æ" (2),
// giving "kˈæt". A mark with no vowel after it keeps its place.
std::string restress(std::string_view phonemes) {
  const std::vector<char32_t> p = utf8::decode(phonemes);
  std::vector<double> position(p.size());
  std::iota(position.begin(), position.end(), 0.0);
  for (std::size_t i = 0; i < p.size(); ++i) {
    if (p[i] != kPrimary && p[i] != kSecondary) continue;
    for (std::size_t j = i; j < p.size(); ++j) {
      if (is_vowel(p[j])) {
        position[i] = static_cast<double>(j) - 0.5;
        break;
      }
    }
  }
  std::vector<std::size_t> order(p.size());
  std::iota(order.begin(), order.end(), 0);
  // A stable sort keeps two marks that aim at the same vowel, and so have equal keys, in their
  // original order.
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return position[a] < position[b]; });
  std::vector<char32_t> out;
  out.reserve(p.size());
  for (std::size_t i : order) out.push_back(p[i]);
  return utf8::encode(out);
}

// The branches run from removal to promotion and their order matters, since a value can fit
// several conditions. Combinations that no branch takes, such as 0.5 on a reading already marked,
// return the phonemes unchanged.
std::string apply_stress(std::string_view phonemes, std::optional<double> stress) {
  if (!stress) return std::string(phonemes);
  const double s = *stress;
  const std::vector<char32_t> p = utf8::decode(phonemes);
  const bool primary = in(std::u32string_view(p.data(), p.size()), kPrimary);
  const bool secondary = in(std::u32string_view(p.data(), p.size()), kSecondary);
  if (s < -1) return utf8::encode(removed(removed(p, kPrimary), kSecondary));
  if (s == -1 || (s >= -0.5 && s <= 0 && primary)) {
    // Old secondary marks go first; after the demotion they could not be told from the former
    // primary ones.
    return utf8::encode(replaced(removed(p, kSecondary), kPrimary, kSecondary));
  }
  // A stress of 1 adds only a secondary mark to an unmarked reading, while the next branch lifts
  // an existing secondary mark to primary for the same value.
  if ((s == 0 || s == 0.5 || s == 1) && !primary && !secondary) {
    if (!has_vowel(p)) return std::string(phonemes);
    // The mark is put in front and restress carries it to the first vowel, so a reading without
    // vowels has to be returned before this.
    return restress("ˌ" + std::string(phonemes));
  }
  if (s >= 1 && secondary && !primary) return utf8::encode(replaced(p, kSecondary, kPrimary));
  if (s > 1 && !primary && !secondary) {
    if (!has_vowel(p)) return std::string(phonemes);
    return restress("ˈ" + std::string(phonemes));
  }
  return std::string(phonemes);
}

// The last symbol decides the ending: "kˈæt" gives "kˈæts", "dˈɔɡ" gives "dˈɔɡz", and "bˈɑks"
// gives "bˈɑksᵻz", or "bˈɑksɪz" in British.
std::string append_s(std::string_view p, bool british) {
  if (p.empty()) return {};
  const char32_t last = last_symbol(p);
  if (in(U"ptkfθ", last)) return std::string(p) + "s";
  if (in(U"szʃʒʧʤ", last)) return std::string(p) + (british ? "ɪz" : "ᵻz");
  return std::string(p) + "z";
}

// After "d" and "t" the ending needs a vowel of its own. For a stem "wˈAt" the American form turns
// the "t" into a flap, "wˈAɾᵻd", and the British form keeps it, "wˈAtɪd".
std::string append_ed(std::string_view p, bool british) {
  if (p.empty()) return {};
  const char32_t last = last_symbol(p);
  if (in(U"pkfθʃsʧ", last)) return std::string(p) + "t";
  if (last == U'd') return std::string(p) + (british ? "ɪd" : "ᵻd");
  if (last != U't') return std::string(p) + "d";
  // A lone "t" has no symbol before it to decide on a flap, so it takes the plain ending.
  if (british || p.size() == 1) return std::string(p) + "ɪd";
  if (is_flap_before(second_last_symbol(p))) return drop_last_symbol(p) + "ɾᵻd";
  return std::string(p) + "ᵻd";
}

std::optional<std::string> append_ing(std::string_view p, bool british) {
  if (p.empty()) return std::nullopt;
  const char32_t last = last_symbol(p);
  if (british) {
    // After these two symbols no British form is built, and the empty result travels through
    // stem_ing to the caller.
    if (last == U'ə' || last == U'ː') return std::nullopt;
    return std::string(p) + "ɪŋ";
  }
  if (p.size() > 1 && last == U't' && is_flap_before(second_last_symbol(p))) {
    return drop_last_symbol(p) + "ɾɪŋ";
  }
  return std::string(p) + "ɪŋ";
}

// Finds a known stem by spelling, looks it up with the caller's tag and stress, then adds the
// ending to the sound. It calls lookup and not get_word, so one suffix at most is removed and no
// special case applies to the stem.
std::optional<std::string> Lexicon::stem_s(std::string_view word, std::string_view tag,
                                           std::optional<double> stress,
                                           const LookupContext* context) const {
  const std::string w = utf8::lower(word);
  if (w.size() < 3 || !w.ends_with('s')) return std::nullopt;
  std::string stem;
  // Dropping a bare "s" comes first, so "horses" gives "horse" before "hors" is considered.
  // "boxes" moves on to "box" if "boxe" is unknown, and "flies" to "fly".
  if (!w.ends_with("ss") && is_known(w.substr(0, w.size() - 1))) {
    stem = w.substr(0, w.size() - 1);
  } else if (w.size() < 5 && !w.ends_with("'s")) {
    return std::nullopt;
  } else if (w.ends_with("'s") || (w.ends_with("es") && !w.ends_with("ies"))) {
    if (!is_known(w.substr(0, w.size() - 2))) return std::nullopt;
    stem = w.substr(0, w.size() - 2);
  } else if (w.ends_with("ies") && is_known(w.substr(0, w.size() - 3) + "y")) {
    stem = w.substr(0, w.size() - 3) + "y";
  } else {
    return std::nullopt;
  }
  auto p = lookup(stem, tag, stress, context);
  if (!p) return std::nullopt;
  return append_s(*p, british_);
}

std::optional<std::string> Lexicon::stem_ed(std::string_view word, std::string_view tag,
                                            std::optional<double> stress,
                                            const LookupContext* context) const {
  const std::string w = utf8::lower(word);
  if (w.size() < 4 || !w.ends_with('d')) return std::nullopt;
  std::string stem;
  // Dropping only the "d" comes first, so "baked" finds "bake"; "walked" goes on to "walk" when
  // "walke" is unknown.
  if (!w.ends_with("dd") && is_known(w.substr(0, w.size() - 1))) {
    stem = w.substr(0, w.size() - 1);
  } else if (w.size() > 4 && w.ends_with("ed") && !w.ends_with("eed") &&
             is_known(w.substr(0, w.size() - 2))) {
    stem = w.substr(0, w.size() - 2);
  } else {
    return std::nullopt;
  }
  auto p = lookup(stem, tag, stress, context);
  if (!p) return std::nullopt;
  return append_ed(*p, british_);
}

// Tries the bare stem, then the stem with "e", then one with a doubled consonant undone: "walking"
// gives "walk", "making" gives "make" if "mak" is unknown, and "running" gives "run".
std::optional<std::string> Lexicon::stem_ing(std::string_view word, std::string_view tag,
                                             std::optional<double> stress,
                                             const LookupContext* context) const {
  const std::string w = utf8::lower(word);
  if (w.size() < 5 || !w.ends_with("ing")) return std::nullopt;
  const std::string bare = w.substr(0, w.size() - 3);
  std::string stem;
  if (w.size() > 5 && is_known(bare)) {
    stem = bare;
  } else if (is_known(bare + "e")) {
    stem = bare + "e";
  } else {
    // The two letters before "ing"; the minimum length of 5 keeps both indexes in range. In
    // "running" both are "n", and in "picnicking" they are "c" and "k", which leaves "picnic".
    const char a = w[w.size() - 5];
    const char b = w[w.size() - 4];
    const bool doubled =
        (a == b && std::string_view("bcdgklmnprstvxz").find(a) != std::string_view::npos) ||
        (a == 'c' && b == 'k');
    if (w.size() > 5 && doubled && is_known(w.substr(0, w.size() - 4))) {
      stem = w.substr(0, w.size() - 4);
    } else {
      return std::nullopt;
    }
  }
  auto p = lookup(stem, tag, stress, context);
  if (!p) return std::nullopt;
  return append_ing(*p, british_);
}

}  // namespace lexiphon
