#pragma once
// The guarded download: each hop checked public and pinned, redirects followed by hand, the
// body bounded. Calendar feeds and link pages share it with their own words and limits.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "ics/guard.hpp"
#include "ics/url.hpp"
#include "shell/invoke.hpp"
#include "shell/result.hpp"

namespace spdlog {
class logger;
}

namespace app_lib::ics {

using Clock = std::chrono::steady_clock;

/// What differs between the fetches of calendars and of pages.
struct HopRules {
  std::string accept;
  /// The label of the request log line: "ics" or "page".
  std::string label;
  std::uint64_t max_bytes = 0;
  /// Pages are cut at the limit; calendars over it are refused.
  bool cut_at_limit = false;
  std::function<std::string(const std::string& reason)> unreachable;
  std::function<std::string(long status)> bad_status;
  std::string unparsable_location;
  std::string too_big;
  std::shared_ptr<spdlog::logger> log;
};

inline constexpr int kMaxRedirects = 5;

/// A 2xx answer's status, its Content-Type when it is visible ASCII, and the bytes read.
struct Fetched {
  long status = 0;
  std::string content_type;
  std::string body;
};

/// Fetches the link, following at most five redirects with the same checks on every hop; ends
/// with the rules' sentences or the guard's.
shell::Result<Fetched> guarded_get(const Url& start, const HopRules& rules, const Reach& reach,
                                   Clock::time_point deadline);

/// A calendar feed's answer: the text (lossy UTF-8) and the declared type.
struct IcsResult {
  std::string text;
  std::string content_type;
  shell::json to_json() const;
};

inline constexpr std::uint64_t kMaxFeedBytes = 5'242'880;
inline constexpr std::chrono::seconds kFeedTime{20};

/// The calendar's rules for `guarded_get`.
HopRules feed_rules();

/// Downloads a feed and accepts it only when it is a calendar.
shell::Result<IcsResult> fetch_inner(const Url& url, const Reach& reach,
                                     Clock::time_point deadline);

/// True when the type says text/calendar or the text begins (after byte-order marks and white
/// space) with "BEGIN:VCALENDAR".
bool looks_like_ics(std::string_view content_type, std::string_view text);

/// True for header values of visible ASCII (space included) and tab only.
bool is_visible_ascii(std::string_view value);

}  // namespace app_lib::ics
