#pragma once
// The pointer over the notch read as the state machine's inputs: a scroll gesture as one swipe,
// the dragged files as paths, and presses outside the open body as a reason to close it.
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "companion/notch/layout.hpp"

namespace app_lib::notch {

/// Scroll deltas of one gesture summed until 18 points of travel make one swipe. The desktop
/// reports no gesture phases: a gesture begins after a stop event or a pause, and ends at a
/// stop event.
class SwipeReader {
 public:
  static constexpr double kTravel = 18, kPauseSeconds = 0.3;
  /// `down` points of travel with the fingers moving down (negative up), at `seconds` on a
  /// steady clock; answers the swipe's direction (true up) when this event completes one.
  std::optional<bool> feed(double down, double seconds, bool stop);

 private:
  double sum_ = 0;
  bool latched_ = false;
  std::optional<double> last_;
};

/// The local files of a "text/uri-list": `file:` URIs whose host is empty or "localhost",
/// percent-decoded, in order, at most 8.
std::vector<std::filesystem::path> file_paths(std::string_view uri_list);

/// What a press outside the open body does.
enum class OutsideAction { Ignore, Close, Watch };

/// `since_open`: seconds since the body opened; a press with the button still held is watched
/// until it is let go, since it may be the start of a file drag onto the body.
OutsideAction outside_press(double since_open, bool open, bool left_down, bool watching);

/// The held button was let go at `pointer`: whether the body closes. It stays open when a drag
/// was seen since the watch began and ended over the body (`panel` its frame, y upwards).
bool closes_after_release(bool open, const Rect& panel, double px, double py, bool dragged);

}  // namespace app_lib::notch
