/*
 * Finds a reading for a word by trying three sources in order and taking the first that answers:
 * the inner G2P, a split into two or three dictionary words, and lts::word. Readings from the
 * first two are rewritten by ipa_to_kokoro for the accent, while the third is used as it comes.
 * The constructor measures the longest dictionary word once, which lets split skip pieces that no
 * entry could match.
 */
#include "voice/g2p/oov.hpp"

#include <algorithm>

#include "lexiphon/utf8.hpp"
#include "voice/lts/lts.hpp"
#include "voice/text/unicode.hpp"

namespace app_lib::voice::g2p {
namespace {

using text::replace_all;

// The zero-width joiner ties two symbols into one sound.
constexpr std::string_view kJoiner = "\u200D";

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Lengths are in bytes, and an empty dictionary gives 0.
std::size_t longest_key(const lexiphon::Dictionary& map) {
  std::size_t n = 0;
  for (const auto& [word, entry] : map) n = std::max(n, word.size());
  return n;
}

// A plain reading, or the non-null default of a reading by tag.
std::optional<std::string> usable(const lexiphon::Dictionary& map, const std::string& key) {
  auto it = map.find(key);
  if (it == map.end()) return std::nullopt;
  if (const auto* plain = std::get_if<std::string>(&it->second)) return *plain;
  const auto& tags = std::get<lexiphon::TagMap>(it->second);
  auto found = tags.find("DEFAULT");
  if (found == tags.end() || !found->second) return std::nullopt;
  return *found->second;
}

}  // namespace

std::string ipa_to_kokoro(std::string_view ipa, bool british) {
  const std::string_view goat = british ? "Q" : "O";
  struct Joined {
    std::string_view first, second, symbol;
  };
  const Joined joined[] = {
      {"e", "ɪ", "A"},  {"a", "ɪ", "I"},  {"a", "ʊ", "W"}, {"ɔ", "ɪ", "Y"},
      {"o", "ʊ", goat}, {"ə", "ʊ", goat}, {"t", "ʃ", "ʧ"}, {"d", "ʒ", "ʤ"},
  };
  std::string out(ipa);
  // Only pairs tied by the joiner are merged, so this must come before the joiners are removed;
  // the same two symbols without one stay separate.
  for (const Joined& j : joined) {
    const std::string pair = std::string(j.first) + std::string(kJoiner) + std::string(j.second);
    out = replace_all(out, pair, j.symbol);
  }
  out = replace_all(out, kJoiner, "");
  if (british) return out;
  // Order matters: "ɜːɹ" comes before "ɜː", or it would end up as "ɜɹɹ", and the bare length mark
  // goes last because earlier entries look for it.
  static const std::pair<std::string_view, std::string_view> kAmerican[] = {
      {"ɜːɹ", "ɜɹ"}, {"ɜː", "ɜɹ"}, {"ɑːɹ", "ɑɹ"}, {"ɔːɹ", "ɔɹ"}, {"iː", "i"}, {"uː", "u"},
      {"ɑː", "ɑ"},   {"ɔː", "ɔ"},  {"ɒ", "ɑ"},    {"ɐ", "ə"},    {"ː", ""},
  };
  for (const auto& [from, to] : kAmerican) out = replace_all(out, from, to);
  return out;
}

std::string join_stressed(const std::vector<std::string>& parts) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    // Only the first part keeps its main stress; "ˈblæk" and "ˈbɔɹd" join as "ˈblækˌbɔɹd".
    out += i == 0 ? parts[i] : replace_all(parts[i], "ˈ", "ˌ");
  }
  return out;
}

Oov::Oov(lexiphon::G2P inner, bool british) : inner_(std::move(inner)), british_(british) {
  // Reads inner_ and not the parameter, which has been moved from by now.
  longest_ = std::max(longest_key(inner_.lexicon().gold()), longest_key(inner_.lexicon().silver()));
}

std::optional<std::string> Oov::compound(std::string_view part) const {
  const std::string key(part);
  const lexiphon::Lexicon& lexicon = inner_.lexicon();
  auto reading = usable(lexicon.gold(), key);
  // The second dictionary is also asked when the first has the word but no usable default.
  if (!reading) reading = usable(lexicon.silver(), key);
  if (!reading) return std::nullopt;
  return ipa_to_kokoro(*reading, british_);
}

std::optional<std::string> Oov::inner_reading(std::string_view word) const {
  std::size_t letters = 0;
  bool has_lower = false;
  for (char32_t c : lexiphon::utf8::decode(word)) {
    if (!lexiphon::utf8::is_alphabetic(c)) continue;
    ++letters;
    // Any letter that is not upper case counts, including letters of scripts without case.
    if (!lexiphon::utf8::is_upper(c)) has_lower = true;
  }
  auto r = inner_.g2p(word);
  const auto* out = std::get_if<lexiphon::G2POutput>(&r);
  if (!out) return std::nullopt;
  const std::string_view reading = text::trim(out->phonemes);
  // One unknown mark anywhere rejects the whole reading, so that the next source gets its turn.
  if (reading.empty() || reading.find(lexiphon::kNoPhonemes) != std::string_view::npos) {
    return std::nullopt;
  }
  // A lower-case word read as about one piece per letter was spelt out, not pronounced; an
  // acronym in capitals is meant to be spelt.
  const std::size_t pieces = text::split_whitespace(reading).size();
  // A five-letter word read in 3 pieces is refused, as 6 >= 5, while 2 pieces pass. Words under
  // four letters are never refused here.
  if (has_lower && letters >= 4 && 2 * pieces >= letters) return std::nullopt;
  return ipa_to_kokoro(reading, british_);
}

std::optional<std::string> Oov::split(std::string_view word) const {
  const std::string w = lexiphon::utf8::lower(word);
  const std::size_t n = w.size();
  // Eight letters are two parts of four. With ASCII letters only, a byte is a letter and no cut
  // can fall inside a character.
  if (n < 8 || !std::all_of(w.begin(), w.end(), is_ascii_letter)) return std::nullopt;
  auto part = [&](std::size_t from, std::size_t to) -> std::optional<std::string> {
    if (to - from > longest_) return std::nullopt;
    return compound(std::string_view(w).substr(from, to - from));
  };
  // The shortest first part wins; a ten-letter word is tried at 4, 5 and 6.
  for (std::size_t k = 4; k + 4 <= n; ++k) {
    if (k > longest_) break;
    auto first = part(0, k);
    if (!first) continue;
    if (auto rest = part(k, n)) return join_stressed({*first, *rest});
  }
  // Three parts are tried only when no two fit, and need at least twelve letters.
  for (std::size_t k = 4; k + 8 <= n && k <= longest_; ++k) {
    auto first = part(0, k);
    if (!first) continue;
    // The last part must fit in the longest word too, which bounds where the middle may end.
    const std::size_t m_from = std::max(k + 4, n > longest_ ? n - longest_ : 0);
    // With 14 letters and a first part of 4, the middle may end at 8, 9 or 10, which leaves four
    // or more for the last part.
    for (std::size_t m = m_from; m + 4 <= n && m - k <= longest_; ++m) {
      auto middle = part(k, m);
      if (!middle) continue;
      if (auto rest = part(m, n)) return join_stressed({*first, *middle, *rest});
    }
  }
  return std::nullopt;
}

std::variant<std::string, lexiphon::FallbackError> Oov::phonemize(std::string_view word) const {
  if (auto reading = inner_reading(word)) return *reading;
  if (auto joined = split(word)) return *joined;
  // An empty answer means no sounds were found, and the word is then reported back in the error.
  if (std::string sounds = lts::word(word, british_); !sounds.empty()) return sounds;
  return lexiphon::FallbackError{lexiphon::FallbackError::Kind::NoPhonemes, std::string(word)};
}

}  // namespace app_lib::voice::g2p
