#include "claude/sse.hpp"

#include "text.hpp"

namespace app_lib::claude {

std::optional<SseEvent> parse_block(std::string_view block) {
  std::optional<std::string> name;
  std::optional<std::string> data;
  while (!block.empty()) {
    auto end = block.find('\n');
    std::string_view line = block.substr(0, end);
    block = end == std::string_view::npos ? std::string_view() : block.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == ':') continue;
    auto colon = line.find(':');
    std::string_view field = line.substr(0, colon);
    std::string_view value;
    if (colon != std::string_view::npos) {
      value = line.substr(colon + 1);
      if (!value.empty() && value.front() == ' ') value.remove_prefix(1);
    }
    if (field == "data") {
      if (data)
        *data += '\n';
      else
        data.emplace();
      *data += value;
    } else if (field == "event") {
      name = std::string(value);
    }
  }
  if (!name && !data) return std::nullopt;
  return SseEvent{name ? std::move(*name) : std::string("message"), std::move(data)};
}

std::vector<SseEvent> SseParser::push(std::string_view chunk) {
  std::vector<SseEvent> events;
  if (overflowed_) return events;
  buffer_.append(chunk);
  std::size_t start = 0;  // the first byte of the block being looked at
  std::size_t at = scanned_;
  const std::size_t size = buffer_.size();
  while (at + 1 < size) {
    std::size_t separator = 0;
    if (buffer_[at] == '\n' && buffer_[at + 1] == '\n') {
      separator = 2;
    } else if (buffer_[at] == '\r' && at + 3 < size && buffer_[at + 1] == '\n' &&
               buffer_[at + 2] == '\r' && buffer_[at + 3] == '\n') {
      separator = 4;
    }
    // A '\r' near the end may begin a "\r\n\r\n" whose rest has not arrived; no "\n\n" found
    // after it could overlap that, so the scan goes on.
    if (!separator) {
      ++at;
      continue;
    }
    auto text = text::to_utf8_lossy(std::string_view(buffer_).substr(start, at - start));
    if (auto event = parse_block(text)) events.push_back(std::move(*event));
    start = at + separator;
    at = start;
  }
  buffer_.erase(0, start);
  // Only a '\r' within the last three bytes can still begin a separator that is not complete.
  std::size_t rest = buffer_.size();
  scanned_ = rest >= 3 ? rest - 3 : 0;
  if (rest > kMaxBlock) {
    overflowed_ = true;
    buffer_.clear();
    buffer_.shrink_to_fit();
    scanned_ = 0;
  }
  return events;
}

std::optional<SseEvent> SseParser::finish() {
  std::string text = text::to_utf8_lossy(buffer_);
  buffer_.clear();
  scanned_ = 0;
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.pop_back();
  return parse_block(text);
}

}  // namespace app_lib::claude
