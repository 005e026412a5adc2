#pragma once
// The guarded download: each hop checked public and pinned, redirects followed by hand, the
// body bounded. Calendar feeds and link pages share it with their own words and limits.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "net/guard.hpp"
#include "net/link.hpp"
#include "shell/result.hpp"

namespace spdlog {
class logger;
}

namespace app_lib::net::guarded {

using Clock = std::chrono::steady_clock;
using guard::Reach;
using link::Url;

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

/// True for header values of visible ASCII (space included) and tab only.
bool is_visible_ascii(std::string_view value);

}  // namespace app_lib::net::guarded
