/*
 * Turns a word and its part-of-speech tag into phonemes from two maps, with gold asked before
 * silver. get_word tries fixed special cases, may lower-case the word, looks known words up
 * directly, and otherwise strips a final apostrophe or a suffix and looks up what remains. lookup
 * picks a reading by tag and applies the stress value last, so stored and spelled-out readings go
 * through the same stress rules. The maps are const and held by shared pointer, so lexicons of one
 * variant can share them. An empty optional means that no reading was found.
 */
#include "lexicon.hpp"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "data.hpp"
#include "utf8.hpp"

namespace lexiphon {
namespace {

// Each mark takes more than one byte in UTF-8, so code that replaces one must use its size() and
// not a length of 1.
constexpr std::string_view kPrimary = "ˈ";
constexpr std::string_view kSecondary = "ˌ";

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The map's entry for exactly this word.
const PhonemeEntry* exact(const Dictionary& map, const std::string& word) {
  auto it = map.find(word);
  return it == map.end() ? nullptr : &it->second;
}

// Null both for a missing entry and for one split by tag, so callers handle the two alike.
const std::string* plain(const PhonemeEntry* entry) {
  return entry ? std::get_if<std::string>(entry) : nullptr;
}

std::shared_ptr<const Dictionary> parse_embedded(std::string_view json, const char* failure) {
  try {
    return std::make_shared<const Dictionary>(parse_dictionary(json));
  } catch (const LexiconError&) {
    throw LexiconError(failure);
  }
}

// The embedded documents are parsed once per process and shared by every lexicon of the
// variant; a lexicon that is given other maps drops its share.
const std::shared_ptr<const Dictionary>& embedded(bool british, bool gold) {
  // A static whose initialiser throws stays uninitialised and is tried again on the next call. The
  // US pair is parsed on the first call for either variant, the GB pair only once a British
  // lexicon is asked for.
  static const auto us_gold = parse_embedded(data::us_gold(), "Failed to parse us_gold.json");
  static const auto us_silver = parse_embedded(data::us_silver(), "Failed to parse us_silver.json");
  if (!british) return gold ? us_gold : us_silver;
  static const auto gb_gold = parse_embedded(data::gb_gold(), "Failed to parse gb_gold.json");
  static const auto gb_silver = parse_embedded(data::gb_silver(), "Failed to parse gb_silver.json");
  return gold ? gb_gold : gb_silver;
}

}  // namespace

Dictionary parse_dictionary(std::string_view json) {
  nlohmann::json doc;
  try {
    doc = nlohmann::json::parse(json);
  } catch (const nlohmann::json::exception& e) {
    throw LexiconError(e.what());
  }
  if (!doc.is_object()) throw LexiconError("invalid type: expected a map of words");
  Dictionary out;
  out.reserve(doc.size());
  for (auto& [word, value] : doc.items()) {
    if (value.is_string()) {
      out.emplace(word, value.get<std::string>());
      continue;
    }
    // An object may be empty, which gives an entry that exists but yields no reading. A single
    // reading that is neither a string nor null rejects the whole document.
    bool ok = value.is_object();
    TagMap tags;
    if (ok) {
      for (auto& [tag, reading] : value.items()) {
        if (reading.is_string()) {
          tags.emplace(tag, reading.get<std::string>());
        } else if (reading.is_null()) {
          // The key is kept although it has no reading, because resolve_phonemes tests for the
          // presence of "None" before it looks at the value.
          tags.emplace(tag, std::nullopt);
        } else {
          ok = false;
          break;
        }
      }
    }
    if (!ok) throw LexiconError("data did not match any variant of untagged enum PhonemeEntry");
    out.emplace(word, std::move(tags));
  }
  return out;
}

// Matches by prefix, so "NNS" and "NNP" both give "NOUN". The results serve as keys into a TagMap
// and must be spelled as the dictionary spells them.
std::string get_parent_tag(std::string_view tag) {
  if (tag.size() < 2) return std::string(tag);
  if (tag.starts_with("VB")) return "VERB";
  if (tag.starts_with("NN")) return "NOUN";
  if (tag.starts_with("RB") || tag.starts_with("ADV")) return "ADV";
  if (tag.starts_with("ADJ") || tag.starts_with("JJ")) return "ADJ";
  return std::string(tag);
}

Lexicon::Lexicon(bool british)
    : british_(british), gold_(embedded(british, true)), silver_(embedded(british, false)) {}

// Neither pointer may be null, since the lookups dereference them without a check.
Lexicon::Lexicon(bool british, std::shared_ptr<const Dictionary> gold,
                 std::shared_ptr<const Dictionary> silver)
    : british_(british), gold_(std::move(gold)), silver_(std::move(silver)) {}

// The spelling as given wins, then one other case form is tried: "hello" may find "Hello" and
// "Hello" may find "hello". "HELLO" and "hELLO" equal neither form and get null, which is why
// lookup lower-cases capitals itself.
const PhonemeEntry* Lexicon::entry(const Dictionary& map, std::string_view word) {
  auto find = [&](const std::string& key) -> const PhonemeEntry* {
    auto it = map.find(key);
    return it == map.end() ? nullptr : &it->second;
  };
  if (const PhonemeEntry* exact = find(std::string(word))) return exact;
  // One-character words get no case fallback, so "a" and "A" remain separate entries.
  if (utf8::decode(word).size() < 2 || map.empty()) return nullptr;
  const std::string lower = utf8::lower(word);
  const std::string capitalised = utf8::capitalise_first(lower);
  if (word == lower) return capitalised != lower ? find(capitalised) : nullptr;
  return word == capitalised ? find(lower) : nullptr;
}

// For a split entry up to three keys are tried in turn, for "VBD" these being "VBD", "VERB" and
// "DEFAULT". A null reading counts as missing and lets the next key answer.
std::optional<std::string> Lexicon::resolve_phonemes(const PhonemeEntry& entry,
                                                     std::string_view tag,
                                                     const LookupContext* context) {
  if (const auto* s = std::get_if<std::string>(&entry)) return *s;
  const TagMap& map = std::get<TagMap>(entry);
  std::string key(tag);
  // When a context is given but next_vowel is unset, "None" takes the place of the tag, whose own
  // reading is then not tried. A null context leaves the tag in force.
  if (context && !context->next_vowel && map.contains("None")) key = "None";
  auto value = [&](std::string_view k) -> std::optional<std::string> {
    auto it = map.find(k);
    return it == map.end() ? std::nullopt : it->second;
  };
  if (auto v = value(key)) return v;
  if (auto v = value(get_parent_tag(key))) return v;
  return value("DEFAULT");
}

const std::map<std::string, std::string, std::less<>>& Lexicon::get_symbols() {
  static const std::map<std::string, std::string, std::less<>> kSymbols = {
      {"%", "percent"}, {"&", "and"}, {"+", "plus"}, {"@", "at"}};
  return kSymbols;
}

bool Lexicon::has(std::string_view word) const {
  return entry(*gold_, word) || entry(*silver_, word);
}

// Known means worth passing to lookup, not that a reading exists. ASCII letters with only capitals
// after the first are enough, so "XQZ" is known without an entry while "Xqz" is not.
bool Lexicon::is_known(std::string_view word) const {
  if (has(word) || get_symbols().contains(word)) return true;
  for (char c : word) {
    if (!is_ascii_letter(c)) return false;
  }
  if (word.size() == 1) return true;
  if (word == utf8::upper(word) && entry(*gold_, utf8::lower(word))) return true;
  // Has to precede substr(1), which throws std::out_of_range on an empty view.
  if (word.empty()) return false;
  const std::string_view rest = word.substr(1);
  return rest == utf8::upper(rest);
}

std::optional<std::string> Lexicon::lookup(std::string_view word_in, std::string_view tag,
                                           std::optional<double> stress,
                                           const LookupContext* context) const {
  std::string word(word_in);
  bool spell = false;
  if (word == utf8::upper(word) && !entry(*gold_, word)) {
    word = utf8::lower(word);
    spell = tag == "NNP";
  }
  std::optional<std::string> result;
  if (const PhonemeEntry* e = entry(*gold_, word)) result = resolve_phonemes(*e, tag, context);
  // A proper noun in capitals that gold lacks skips silver, so it is spelled out unless gold's
  // lower-case reading carries a primary stress.
  if (!result && !spell) {
    if (const PhonemeEntry* e = entry(*silver_, word)) result = resolve_phonemes(*e, tag, context);
  }
  if (spell && (!result || result->find(kPrimary) == std::string::npos)) {
    // Spelling fails when a letter has no gold entry; a reading found above is then kept.
    if (auto spelled = get_nnp(word)) result = std::move(spelled);
  }
  if (!result) return std::nullopt;
  return apply_stress(*result, stress);
}

std::optional<std::string> Lexicon::get_nnp(std::string_view word) const {
  std::string joined;
  bool any = false;
  for (char32_t c : utf8::decode(word)) {
    if (!utf8::is_alphabetic(c)) continue;
    auto it = gold_->find(utf8::upper(utf8::encode(c)));
    if (it == gold_->end()) return std::nullopt;
    if (const auto* s = std::get_if<std::string>(&it->second)) {
      joined += *s;
      any = true;
    }
  }
  if (!any) return std::nullopt;
  // Stress 0 demotes the letters' primary marks, and the last mark is then promoted, so one main
  // stress falls on the final stressed letter. Readings "ˈA" and "bˈi" join as "ˈAbˈi", become
  // "ˌAbˌi" and end as "ˌAbˈi".
  std::string out = apply_stress(joined, 0.0);
  if (auto at = out.rfind(kSecondary); at != std::string::npos) {
    out.replace(at, kSecondary.size(), kPrimary);
  }
  return out;
}

std::optional<std::string> Lexicon::get_special_case(std::string_view word, std::string_view tag,
                                                     std::optional<double> stress,
                                                     const LookupContext* context) const {
  if (tag == "ADD" && (word == "." || word == "/")) {
    return lookup(word == "." ? "dot" : "slash", "NN", -0.5, context);
  }
  if (auto it = get_symbols().find(word); it != get_symbols().end()) {
    return lookup(it->second, "NN", std::nullopt, context);
  }
  if (word.find('.') != std::string_view::npos) {
    std::string undotted;
    for (char c : word) {
      if (c != '.') undotted += c;
    }
    if (utf8::all_alphabetic(undotted)) {
      // Measures the longest piece between dots, in bytes. "U.S.A." has pieces of 1, 1, 1 and 0,
      // so it is spelled letter by letter.
      std::size_t longest = 0;
      std::size_t start = 0;
      while (start <= word.size()) {
        std::size_t end = word.find('.', start);
        if (end == std::string_view::npos) end = word.size();
        longest = std::max(longest, end - start);
        start = end + 1;
      }
      if (longest < 3) return get_nnp(word);
      return std::nullopt;
    }
  }
  if (word == "a" || word == "A") return tag == "DT" ? "ɐ" : "ˈA";
  if (word == "I" && tag.size() == 3) {
    if (tag == "PRP") return "ˌI";
    return std::nullopt;
  }
  if (word == "am" || word == "Am" || word == "AM") {
    if (tag.starts_with("NN")) return get_nnp(word);
    // Tests whether next_vowel is set, not whether it is true: the weak form is used before vowels
    // and consonants alike, but not when the following sound is unknown.
    if (context && context->next_vowel && word == "am" && (!stress || *stress <= 0)) return "ɐm";
    if (const std::string* gold = plain(exact(*gold_, "am"))) return *gold;
    return "ɐm";
  }
  if (word == "an" || word == "An" || word == "AN") {
    if (word == "AN" && tag.starts_with("NN")) return get_nnp(word);
    return "ɐn";
  }
  if ((word == "by" || word == "By" || word == "BY") && get_parent_tag(tag) == "ADV") {
    return "bˈI";
  }
  if (word == "to" || word == "To" || (word == "TO" && (tag == "TO" || tag == "IN"))) {
    const std::string* gold = plain(exact(*gold_, "to"));
    if (!gold) return std::nullopt;
    // An unknown following sound gives the dictionary form; a known one chooses between the two
    // weak forms.
    if (!context || !context->next_vowel) return *gold;
    return *context->next_vowel ? "tʊ" : "tə";
  }
  if (word == "in" || word == "In" || word == "IN") {
    if (word == "IN" && tag == "NNP") return std::nullopt;
    if (context && context->next_vowel && tag == "IN") return "ɪn";
    return "ˈɪn";
  }
  if (word == "the" || word == "The" || (word == "THE" && tag == "DT")) {
    // The comparison with true makes an unset next_vowel count as no vowel.
    return context && context->next_vowel == true ? "ði" : "ðə";
  }
  if (tag == "IN") {
    const std::string lower = utf8::lower(word);
    if (lower == "vs" || lower == "vs.") return lookup("versus", "NN", std::nullopt, context);
  }
  if (word == "used" || word == "Used" || word == "USED") {
    const PhonemeEntry* used = exact(*gold_, "used");
    const TagMap* tags = used ? std::get_if<TagMap>(used) : nullptr;
    if (!tags) return std::nullopt;
    if ((tag == "VBD" || tag == "JJ") && context && context->next_to) {
      if (auto it = tags->find("VBD"); it != tags->end() && it->second) return it->second;
    }
    if (auto it = tags->find("DEFAULT"); it != tags->end()) return it->second;
    return std::nullopt;
  }
  return std::nullopt;
}

std::optional<std::string> Lexicon::get_word(std::string_view word_in, std::string_view tag,
                                             std::optional<double> stress,
                                             const LookupContext* context) const {
  if (auto special = get_special_case(word_in, tag, stress, context)) return special;
  std::string word(word_in);
  {
    std::string bare;
    for (char c : word) {
      if (c != '\'') bare += c;
    }
    const std::string lower = utf8::lower(word);
    // Without this step a word in capitals such as "WALKED" would pass is_known by its shape and
    // go straight to lookup, never reaching the suffix rules. It is lowered only if the lower-case
    // form has an entry or can be stemmed. Proper nouns of up to 7 bytes keep their capitals so
    // that lookup can still spell them.
    if (word.size() > 1 && utf8::all_alphabetic(bare) && word != lower &&
        (tag != "NNP" || word.size() > 7) && !entry(*gold_, word) && !entry(*silver_, word) &&
        (word == utf8::upper(word) ||
         std::string_view(word).substr(1) == utf8::lower(std::string_view(word).substr(1))) &&
        (has(lower) || stem_s(lower, tag, stress, context) ||
         stem_ed(lower, tag, stress, context) || stem_ing(lower, tag, stress, context))) {
      word = lower;
    }
  }
  // The result is final even when empty: a known word does not fall through to the suffix rules.
  if (is_known(word)) return lookup(word, tag, stress, context);
  if (word.size() > 1 && word.ends_with("s'") && is_known(word.substr(0, word.size() - 2))) {
    return lookup(word.substr(0, word.size() - 2) + "'s", tag, stress, context);
  }
  if (word.ends_with('\'') && is_known(word.substr(0, word.size() - 1))) {
    return lookup(word.substr(0, word.size() - 1), tag, stress, context);
  }
  if (auto s = stem_s(word, tag, stress, context)) return s;
  if (auto ed = stem_ed(word, tag, stress, context)) return ed;
  return stem_ing(word, tag, 0.5, context);
}

}  // namespace lexiphon
