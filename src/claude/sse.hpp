#pragma once
// Server-sent events, cut from a response body as its pieces arrive.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app_lib::claude {

/// One event block: its name ("message" when it named none) and its data lines joined, absent
/// when it had no data line.
struct SseEvent {
  std::string event;
  std::optional<std::string> data;

  friend bool operator==(const SseEvent&, const SseEvent&) = default;
};

/// The event of one block's text (without its closing blank line); none for a block of
/// comments and blank lines only.
std::optional<SseEvent> parse_block(std::string_view block);

/// Holds what has arrived of a body and is not yet a whole block. One per stream.
class SseParser {
 public:
  /// The most an unfinished block may hold; past it the stream is not an event stream we can
  /// relay.
  static constexpr std::size_t kMaxBlock = 16 * 1024 * 1024;

  /// Adds the next piece of the body; gives the blocks it completed, in order.
  std::vector<SseEvent> push(std::string_view chunk);
  /// The event of whatever is left, which is then dropped.
  std::optional<SseEvent> finish();
  /// True once an unfinished block grew past kMaxBlock; the parser then holds nothing.
  bool overflowed() const { return overflowed_; }

 private:
  std::string buffer_;
  // Where the search for the next block end resumes: bytes before it start no separator.
  std::size_t scanned_ = 0;
  bool overflowed_ = false;
};

}  // namespace app_lib::claude
