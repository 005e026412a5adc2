#pragma once
// A calendar feed through the guarded download: the calendar's words and limits, and the check
// that what came back is a calendar.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "net/guard.hpp"
#include "net/guarded.hpp"
#include "net/link.hpp"
#include "shell/invoke.hpp"
#include "shell/result.hpp"

namespace spdlog {
class logger;
}

namespace app_lib::ics {

using Clock = std::chrono::steady_clock;
using net::guard::Reach;
using net::link::Url;

/// A calendar feed's answer: the text (lossy UTF-8) and the declared type.
struct IcsResult {
  std::string text;
  std::string content_type;
  shell::json to_json() const;
};

inline constexpr std::uint64_t kMaxFeedBytes = 5'242'880;
inline constexpr std::chrono::seconds kFeedTime{20};

/// The calendar's rules for `guarded_get`.
net::guarded::HopRules feed_rules();

/// Downloads a feed and accepts it only when it is a calendar.
shell::Result<IcsResult> fetch_inner(const Url& url, const Reach& reach,
                                     Clock::time_point deadline);

/// True when the type says text/calendar or the text begins (after byte-order marks and white
/// space) with "BEGIN:VCALENDAR".
bool looks_like_ics(std::string_view content_type, std::string_view text);

}  // namespace app_lib::ics
