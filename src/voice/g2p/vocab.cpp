/*
 * Turns a phoneme string into the model's input ids, or cleans it first, with a single table
 * deciding which characters count. ids() and vocabulary_filter() both walk the UTF-8 text through
 * each_char() and ask id_of() about each code point, so filtering first does not change the ids
 * that come out. Unknown characters vanish without an error. space_collapse() does no lookup; it
 * just cuts at spaces.
 */
#include "voice/g2p/vocab.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "text.hpp"

namespace app_lib::voice::g2p {
namespace {

// The input ids of the Kokoro 1.0 voice model, sorted by code point for the lookup; the ids
// are the model's and are not consecutive.
constexpr auto kVocabulary = [] {
  std::array<std::pair<char32_t, std::int64_t>, 114> table = {{
      {U';', 1},        {U':', 2},        {U',', 3},        {U'.', 4},        {U'!', 5},
      {U'?', 6},        {U'\u2014', 9},   {U'\u2026', 10},  {U'"', 11},       {U'(', 12},
      {U')', 13},       {U'\u201C', 14},  {U'\u201D', 15},  {U' ', 16},       {U'\u0303', 17},
      {U'\u02A3', 18},  {U'\u02A5', 19},  {U'\u02A6', 20},  {U'\u02A8', 21},  {U'\u1D5D', 22},
      {U'\uAB67', 23},  {U'A', 24},       {U'I', 25},       {U'O', 31},       {U'Q', 33},
      {U'S', 35},       {U'T', 36},       {U'W', 39},       {U'Y', 41},       {U'\u1D4A', 42},
      {U'a', 43},       {U'b', 44},       {U'c', 45},       {U'd', 46},       {U'e', 47},
      {U'f', 48},       {U'h', 50},       {U'i', 51},       {U'j', 52},       {U'k', 53},
      {U'l', 54},       {U'm', 55},       {U'n', 56},       {U'o', 57},       {U'p', 58},
      {U'q', 59},       {U'r', 60},       {U's', 61},       {U't', 62},       {U'u', 63},
      {U'v', 64},       {U'w', 65},       {U'x', 66},       {U'y', 67},       {U'z', 68},
      {U'\u0251', 69},  {U'\u0250', 70},  {U'\u0252', 71},  {U'\u00E6', 72},  {U'\u03B2', 75},
      {U'\u0254', 76},  {U'\u0255', 77},  {U'\u00E7', 78},  {U'\u0256', 80},  {U'\u00F0', 81},
      {U'\u02A4', 82},  {U'\u0259', 83},  {U'\u025A', 85},  {U'\u025B', 86},  {U'\u025C', 87},
      {U'\u025F', 90},  {U'\u0261', 92},  {U'\u0265', 99},  {U'\u0268', 101}, {U'\u026A', 102},
      {U'\u029D', 103}, {U'\u026F', 110}, {U'\u0270', 111}, {U'\u014B', 112}, {U'\u0273', 113},
      {U'\u0272', 114}, {U'\u0274', 115}, {U'\u00F8', 116}, {U'\u0278', 118}, {U'\u03B8', 119},
      {U'\u0153', 120}, {U'\u0279', 123}, {U'\u027E', 125}, {U'\u027B', 126}, {U'\u0281', 128},
      {U'\u027D', 129}, {U'\u0282', 130}, {U'\u0283', 131}, {U'\u0288', 132}, {U'\u02A7', 133},
      {U'\u028A', 135}, {U'\u028B', 136}, {U'\u028C', 138}, {U'\u0263', 139}, {U'\u0264', 140},
      {U'\u03C7', 142}, {U'\u028E', 143}, {U'\u0292', 147}, {U'\u0294', 148}, {U'\u02C8', 156},
      {U'\u02CC', 157}, {U'\u02D0', 158}, {U'\u02B0', 162}, {U'\u02B2', 164}, {U'\u2193', 169},
      {U'\u2192', 171}, {U'\u2197', 172}, {U'\u2198', 173}, {U'\u1D7B', 177},
  }};
  // The rows above are written in id order, while id_of() searches by code point. Pairs compare by
  // their first member, so this sort, done at compile time, gives the order the binary search
  // depends on; new rows may go anywhere.
  std::sort(table.begin(), table.end());
  return table;
}();

// Calls `f(code point, bytes)` for each character; a malformed byte reads as U+FFFD, which
// has no id.
template <typename F>
void each_char(std::string_view text, F&& f) {
  for (std::size_t at = 0; at < text.size();) {
    auto [cp, len] = app_lib::text::decode(text, at, app_lib::text::Malformed::EachByte);
    // The original bytes go along with the code point, so the filter can copy a character without
    // encoding it again.
    f(cp, text.substr(at, len));
    at += len;
  }
}

}  // namespace

std::optional<std::int64_t> id_of(char32_t symbol) {
  // The search stops at the first entry not below the symbol, which may be the end or a larger
  // neighbour, hence both checks below. ASCII "g" has no row: the search lands on "h", the code
  // points differ, and the result is empty. The voice's own g is U+0261.
  auto it = std::lower_bound(kVocabulary.begin(), kVocabulary.end(), symbol,
                             [](const auto& entry, char32_t c) { return entry.first < c; });
  if (it == kVocabulary.end() || it->first != symbol) return std::nullopt;
  return it->second;
}

std::vector<std::int64_t> ids(std::string_view phonemes) {
  std::vector<std::int64_t> out;
  out.reserve(phonemes.size());
  each_char(phonemes, [&](char32_t c, std::string_view) {
    if (auto id = id_of(c)) out.push_back(*id);
  });
  return out;
}

std::string vocabulary_filter(std::string_view phonemes) {
  std::string out;
  out.reserve(phonemes.size());
  each_char(phonemes, [&](char32_t c, std::string_view bytes) {
    if (id_of(c)) out.append(bytes);
  });
  return out;
}

// The pieces are views into the argument, so the caller's string must outlive them.
std::vector<std::string_view> space_collapse(std::string_view phonemes) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  // Stepping past the last piece puts `start` at size + 1, which ends the loop. For "a  b" the
  // starts are 0, 2, 3 and 5: "a" is kept, the empty piece at 2 is dropped, then "b" is kept.
  while (start <= phonemes.size()) {
    std::size_t end = phonemes.find(' ', start);
    if (end == std::string_view::npos) end = phonemes.size();
    if (end > start) pieces.push_back(phonemes.substr(start, end - start));
    start = end + 1;
  }
  return pieces;
}

}  // namespace app_lib::voice::g2p
