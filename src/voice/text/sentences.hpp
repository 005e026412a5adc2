#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace app_lib::voice::text {

/// A normalised text cut into the pieces the voice speaks one at a time: at sentence ends
/// (not after common abbreviations), over-long sentences split near their middle, and short
/// ones glued to their neighbours. Each piece is at most `limit` UTF-8 bytes unless it is one
/// run of text without ", " or a space.
std::vector<std::string> sentences(std::string_view text, std::size_t limit);

/// Appends a piece, split at the ", " (else the space) nearest its middle, again and again,
/// while it is longer than `limit` bytes. An empty piece is not appended.
void push_piece(std::vector<std::string>& pieces, std::string_view piece, std::size_t limit);

}  // namespace app_lib::voice::text
