/*
 * Cuts normalised text into pieces for the voice in two passes. The first walks the text one code
 * point at a time, closes a piece at each accepted sentence end and hands it to push_piece, which
 * halves over-long pieces by recursion. The second holds back pieces of fewer than three words and
 * joins them to a neighbour where the limit allows. The views used during the walk point into the
 * repaired local copy, which must outlive them.
 */
#include "voice/text/sentences.hpp"

#include <array>
#include <optional>

#include "voice/text/unicode.hpp"

namespace app_lib::voice::text {
namespace {

bool is_terminator(char32_t cp) {
  return cp == '.' || cp == '!' || cp == '?' || cp == ';' || cp == '\n';
}

// The word is compared whole, with its dot, and only ASCII letters are lowered: "Dr." matches,
// "(Dr." does not.
bool is_abbreviation(std::string_view word) {
  static constexpr std::array<std::string_view, 10> kAbbreviations = {
      "dr.", "mr.", "ms.", "st.", "no.", "vs.", "mrs.", "fig.", "prof.", "approx."};
  std::string lower(word);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  for (std::string_view abbreviation : kAbbreviations) {
    if (lower == abbreviation) return true;
  }
  return false;
}

// The split offset nearest the middle among the places `separator` offers (`after` bytes into
// each occurrence); the earlier one on a tie.
std::optional<std::size_t> nearest_split(std::string_view piece, std::string_view separator,
                                         std::size_t after) {
  // For "a, bcd, e" (9 bytes, middle 4) and `after` 1 the offers are 2 and 7, at distances 2 and
  // 3, so 2 wins.
  std::size_t mid = piece.size() / 2;
  std::optional<std::size_t> best;
  std::size_t best_distance = 0;
  for (std::size_t at = piece.find(separator); at != std::string_view::npos;
       at = piece.find(separator, at + 1)) {
    std::size_t p = at + after;
    std::size_t distance = p > mid ? p - mid : mid - p;
    if (!best || distance < best_distance) {
      best = p;
      best_distance = distance;
    }
  }
  return best;
}

std::size_t word_count(std::string_view text) { return split_whitespace(text).size(); }

}  // namespace

void push_piece(std::vector<std::string>& pieces, std::string_view piece, std::size_t limit) {
  if (piece.empty()) return;
  if (piece.size() <= limit) return void(pieces.emplace_back(piece));
  auto p = nearest_split(piece, ", ", 1);
  if (!p) p = nearest_split(piece, " ", 0);
  // A split at either end would hand the whole piece back to the recursion, which would then never
  // finish; such a piece is kept over-long.
  if (!p || *p == 0 || *p >= piece.size()) return void(pieces.emplace_back(piece));
  // The comma split lies one byte into ", ", so the comma stays with the left half and trim drops
  // the space.
  push_piece(pieces, trim(piece.substr(0, *p)), limit);
  push_piece(pieces, trim(piece.substr(*p)), limit);
}

std::vector<std::string> sentences(std::string_view input, std::size_t limit) {
  std::string text = valid_utf8(input);
  std::string_view all = text;

  std::vector<std::string> cut;
  std::size_t start = 0;  // the buffer is all[start, pos)
  // The buffer's last white-space-separated word, kept up to date during the walk so that
  // each terminator looks at it without rescanning the buffer.
  std::size_t word_begin = std::string_view::npos;
  std::string_view last_word;
  for (std::size_t pos = 0; pos < all.size();) {
    std::size_t at = pos;
    char32_t cp = next_code_point(all, pos);
    if (is_white_space(cp)) {
      word_begin = std::string_view::npos;
    } else {
      if (word_begin == std::string_view::npos) word_begin = at;
      last_word = all.substr(word_begin, pos - word_begin);
    }
    if (!is_terminator(cp)) continue;
    if (pos < all.size()) {
      std::size_t next = pos;
      if (!is_white_space(next_code_point(all, next))) continue;  // "2.5", "end.Next"
    }
    if (!last_word.empty() && is_abbreviation(last_word)) continue;  // "Dr. Lee"
    push_piece(cut, trim(all.substr(start, pos - start)), limit);
    start = pos;
    last_word = {};
  }
  push_piece(cut, trim(all.substr(start)), limit);

  std::vector<std::string> out;
  std::optional<std::string> pending;
  for (std::string& piece : cut) {
    std::string current;
    // The strict comparison leaves room for the joining space: 4 and 5 bytes under a limit of 10
    // make exactly 10.
    if (pending && pending->size() + piece.size() < limit) {
      current = *pending + " " + piece;
    } else {
      if (pending) out.push_back(std::move(*pending));
      current = std::move(piece);
    }
    pending.reset();
    if (word_count(current) >= 3) {
      out.push_back(std::move(current));
    } else {
      pending = std::move(current);
    }
  }
  // A short last piece has no follower, so it is joined backwards, or stands alone when that would
  // pass the limit.
  if (pending) {
    if (!out.empty() && out.back().size() + pending->size() < limit) {
      (out.back() += ' ') += *pending;
    } else {
      out.push_back(std::move(*pending));
    }
  }
  return out;
}

}  // namespace app_lib::voice::text
