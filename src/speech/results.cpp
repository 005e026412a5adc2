/*
 * Folds the successive transcriptions of one recognition task into numbered segments, sorts
 * recognition errors into classes and rations restarts. A partial report replaces the open
 * segment's text; when it looks like a fresh start, the old text is closed first, so one report
 * can yield two segments. Finishing closes the text still held, and after that the tracker yields
 * nothing.
 */
#include "speech/results.hpp"

#include <glib.h>

#include <algorithm>

#include "text.hpp"

namespace app_lib::speech {
namespace {

std::vector<char32_t> lower_scalars(std::string_view s) {
  std::vector<char32_t> out;
  for (std::size_t at = 0; at < s.size();) {
    auto [cp, len] = text::decode(s, at);
    out.push_back(static_cast<char32_t>(g_unichar_tolower(static_cast<gunichar>(cp))));
    at += len;
  }
  return out;
}

}  // namespace

bool is_reset(std::string_view old_text, std::string_view new_text) {
  if (text::trim(new_text).empty()) return false;
  auto before = lower_scalars(old_text);
  auto now = lower_scalars(new_text);
  // With 40 old scalars, 19 new ones may be a reset (38 < 40) but 20 may not. This test also keeps
  // `now` shorter than `before`, which the three-iterator std::equal below relies on.
  if (before.size() < 24 || 2 * now.size() >= before.size()) return false;
  return !std::equal(now.begin(), now.end(), before.begin());
}

Tracker::Tracker(std::uint64_t session, std::uint32_t task, std::uint64_t started_at)
    : session_(session), started_at_(started_at), changed_at_(started_at), task_(task) {}

std::string Tracker::id() const {
  return std::to_string(session_) + "-" + std::to_string(task_) + "-" + std::to_string(index_);
}

Segment Tracker::close(std::uint64_t ended_at) {
  Segment s{id(), std::move(text_), true, started_at_, ended_at};
  text_.clear();
  return s;
}

// The recogniser started over: what it had becomes final, and the next segment begins at t.
void Tracker::reset(std::uint64_t t, std::vector<Segment>& out) {
  // Closed before the index moves on, so the final segment keeps the id its partials carried. It
  // ends at its last change, not at t.
  out.push_back(close(changed_at_));
  ++index_;
  open_ = false;
  started_at_ = t;
}

std::vector<Segment> Tracker::partial(std::string_view text, std::uint64_t t) {
  std::vector<Segment> out;
  if (finished_) return out;
  std::string now(text::trim(text));
  if (is_reset(text_, now)) reset(t, out);
  if (now.empty() || now == text_) return out;
  // A segment starts with its first text, not with the silence before it.
  if (text_.empty() && !open_) started_at_ = t;
  text_ = std::move(now);
  changed_at_ = t;
  open_ = true;
  out.push_back(Segment{id(), text_, false, started_at_, std::nullopt});
  return out;
}

std::vector<Segment> Tracker::finish(const std::optional<std::string>& text, std::uint64_t t) {
  std::vector<Segment> out;
  if (finished_) return out;
  finished_ = true;
  // A missing or blank final text falls back to the last partial one.
  std::string now = text ? std::string(text::trim(*text)) : std::string();
  if (!now.empty()) {
    if (is_reset(text_, now)) reset(t, out);
    if (!open_ && text_.empty()) started_at_ = std::min(t, started_at_);
    text_ = std::move(now);
    changed_at_ = t;
  } else if (text_.empty()) {
    return out;
  }
  out.push_back(close(std::max(started_at_, changed_at_)));
  return out;
}

ErrorClass classify(std::string_view domain, int code) {
  if (domain == "kLSRErrorDomain")
    return code == 201 || code == 300 ? ErrorClass::Unavailable : ErrorClass::Unclassified;
  if (domain == "kAFAssistantErrorDomain") {
    switch (code) {
      case 203:
      case 216:
      case 301:
      case 1110:
        return ErrorClass::Benign;
      case 1101:
        return ErrorClass::Audio;
      case 1700:
        return ErrorClass::Unavailable;
      default:
        return ErrorClass::Unclassified;
    }
  }
  return ErrorClass::Unclassified;
}

// Refused calls are not recorded. After grants at 0, 1000, 2000, 3000 and 4000, a call at 20000 is
// refused and one at 20001 drops the first entry and passes.
bool Budget::allow(std::uint64_t t) {
  while (!times_.empty() && t > times_.front() && t - times_.front() > 20000) times_.pop_front();
  if (times_.size() >= 5) return false;
  times_.push_back(t);
  return true;
}

}  // namespace app_lib::speech
