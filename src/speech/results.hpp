#pragma once
// Turning a recognition task's reports into segments, and what a recognition error means for the
// session: the tracker of one task's open segment, the error classes and the restart budget.
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "speech/events.hpp"

namespace app_lib::speech {

/// One report of a recognition task: its transcription so far, or its error, or both.
struct Outcome {
  std::optional<std::string> text;
  bool final = false;
  std::optional<std::pair<std::string, int>> error;  // domain, code
};

/// True when the recogniser has started its transcription over: the old text is long, the new one
/// much shorter and not its beginning (ignoring case). Lengths count Unicode scalar values.
bool is_reset(std::string_view old_text, std::string_view new_text);

/// The open segment of one recognition task.
class Tracker {
 public:
  Tracker(std::uint64_t session, std::uint32_t task, std::uint64_t started_at);

  /// A partial transcription arrived at `t`.
  std::vector<Segment> partial(std::string_view text, std::uint64_t t);
  /// The task ended at `t`, with its final transcription when there is one.
  std::vector<Segment> finish(const std::optional<std::string>& text, std::uint64_t t);

  bool holds_text() const { return !text_.empty(); }
  std::uint64_t changed_at() const { return changed_at_; }

 private:
  std::string id() const;
  Segment close(std::uint64_t ended_at);
  void reset(std::uint64_t t, std::vector<Segment>& out);

  std::string text_;
  std::uint64_t session_;
  std::uint64_t started_at_;
  std::uint64_t changed_at_;
  std::uint32_t task_;
  std::uint32_t index_ = 0;
  bool open_ = false;
  bool finished_ = false;
};

/// What a recognition error does to the live task of a running session.
enum class ErrorClass { Unavailable, Audio, Benign, Unclassified };

ErrorClass classify(std::string_view domain, int code);

/// At most five restarts in any twenty seconds.
class Budget {
 public:
  bool allow(std::uint64_t t);

 private:
  std::deque<std::uint64_t> times_;
};

}  // namespace app_lib::speech
