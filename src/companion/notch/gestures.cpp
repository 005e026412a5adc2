/*
 * Reduces raw pointer and drag input to small answers: scroll deltas to at most one swipe per
 * gesture, a URI list to local paths, and a press outside the body to close, wait or nothing. Only
 * the swipe reader keeps state between calls; the other functions depend on their arguments alone.
 * A press answered with Watch is settled by a second question once the button is up, which also
 * needs to know whether a drag was seen meanwhile.
 */
#include "companion/notch/gestures.hpp"

#include <cctype>
#include <string>

namespace app_lib::notch {

std::optional<bool> SwipeReader::feed(double down, double seconds, bool stop) {
  // The pause is measured from the previous event, so a slow gesture may last any time as long as
  // no gap exceeds 0.3 seconds.
  if (!last_ || seconds - *last_ > kPauseSeconds) {
    sum_ = 0;
    latched_ = false;
  }
  last_ = seconds;
  sum_ += down;
  std::optional<bool> swipe;
  // Deltas of 10 and 9 sum to 19 and answer false (down); the latch then silences the rest of the
  // gesture, even a reversal of -40.
  if (!latched_ && (sum_ >= kTravel || sum_ <= -kTravel)) {
    latched_ = true;
    swipe = sum_ <= -kTravel;
  }
  // This event's own delta is already counted; clearing the time makes the next event start a new
  // sum however soon it comes.
  if (stop) last_.reset();
  return swipe;
}

namespace {

int hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<std::string> decode(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '%') {
      out += s[i];
      continue;
    }
    // Both digits must exist, so a URI ending in "%4" is refused whole rather than kept literally.
    if (i + 2 >= s.size() || hex(s[i + 1]) < 0 || hex(s[i + 2]) < 0) return std::nullopt;
    char c = char(hex(s[i + 1]) * 16 + hex(s[i + 2]));
    // A zero byte would end the path early wherever it is passed on as a C string.
    if (c == '\0') return std::nullopt;
    out += c;
    i += 2;
  }
  return out;
}

std::optional<std::filesystem::path> file_path(std::string_view uri) {
  constexpr std::string_view scheme = "file://";
  if (uri.size() < scheme.size()) return std::nullopt;
  for (std::size_t i = 0; i < scheme.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(uri[i])) != scheme[i]) return std::nullopt;
  uri.remove_prefix(scheme.size());
  auto slash = uri.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  std::string_view host = uri.substr(0, slash);
  if (!host.empty() && host != "localhost") return std::nullopt;
  std::string_view path = uri.substr(slash);
  // Tested before decoding, so a name holding an encoded "%23" or "%3F" still passes.
  if (path.find_first_of("?#") != std::string_view::npos) return std::nullopt;
  auto decoded = decode(path);
  if (!decoded) return std::nullopt;
  return std::filesystem::path(*decoded);
}

}  // namespace

std::vector<std::filesystem::path> file_paths(std::string_view list) {
  std::vector<std::filesystem::path> out;
  // The limit counts accepted paths; comments, blank lines and refused URIs do not use it up.
  while (!list.empty() && out.size() < 8) {
    auto end = list.find('\n');
    std::string_view line = list.substr(0, end);
    list = end == std::string_view::npos ? std::string_view{} : list.substr(end + 1);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    if (auto p = file_path(line)) out.push_back(std::move(*p));
  }
  return out;
}

OutsideAction outside_press(double since_open, bool open, bool left_down, bool watching) {
  if (since_open < 0.4 || !open) return OutsideAction::Ignore;
  if (!left_down) return OutsideAction::Close;
  return watching ? OutsideAction::Ignore : OutsideAction::Watch;
}

bool closes_after_release(bool open, const Rect& panel, double px, double py, bool dragged) {
  if (!open) return false;
  // Edges count as inside. With a panel at 0, 0 sized 100 by 50, a drag released at (100, 50)
  // keeps the body open and one at (100, 51) closes it.
  if (panel.x <= px && px <= panel.x + panel.width && py >= panel.y)
    return !dragged || py > panel.y + panel.height;
  return true;
}

}  // namespace app_lib::notch
