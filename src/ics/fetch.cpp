/*
 * Supplies the calendar's limits and messages to the guarded download, then decides whether the
 * answer really is a calendar. fetch_inner passes the caller's deadline and reach through
 * unchanged, converts the body to valid UTF-8 and checks that converted text. A download error is
 * handed on with its own message.
 */
#include "ics/fetch.hpp"

#include <spdlog/spdlog.h>

#include "shell/log.hpp"
#include "text.hpp"

namespace app_lib::ics {

shell::json IcsResult::to_json() const {
  shell::json out = shell::json::object();
  out["text"] = text;
  out["content_type"] = content_type;
  return out;
}

net::guarded::HopRules feed_rules() {
  net::guarded::HopRules r;
  r.accept = "text/calendar, text/plain;q=0.9, */*;q=0.1";
  r.label = "ics";
  r.max_bytes = kMaxFeedBytes;
  r.cut_at_limit = false;
  r.unreachable = [](const std::string& reason) {
    return "Couldn't reach the calendar server (" + reason + ")";
  };
  r.bad_status = [](long status) {
    return "The calendar server returned " + std::to_string(status);
  };
  r.unparsable_location = net::link::kNotHttps;
  r.too_big = "That calendar is larger than 5 MB";
  r.log = shell::log::target("app_lib::ics");
  return r;
}

shell::Result<IcsResult> fetch_inner(const Url& url, const Reach& reach,
                                     Clock::time_point deadline) {
  auto got = net::guarded::guarded_get(url, feed_rules(), reach, deadline);
  if (!got) return shell::Result<IcsResult>::failure(got.error());
  IcsResult result{app_lib::text::to_utf8_lossy(got->body), got->content_type};
  // A server may answer an old link with an ordinary web page and a good status, so success of the
  // download is not enough.
  if (!looks_like_ics(result.content_type, result.text))
    return shell::Result<IcsResult>::failure("That link didn't return a calendar (.ics) file");
  return result;
}

bool looks_like_ics(std::string_view content_type, std::string_view text) {
  std::string type(content_type);
  // Only ASCII letters are folded, independent of the locale. "Text/Calendar; charset=utf-8"
  // matches, since the search also allows parameters after the type.
  for (char& c : type)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (type.find("text/calendar") != std::string::npos) return true;
  static constexpr std::string_view kBom = "\xEF\xBB\xBF";
  while (text.substr(0, kBom.size()) == kBom) text.remove_prefix(kBom.size());
  text = app_lib::text::trim(text);
  // "BEGIN:VCALENDAR" is 15 characters long. The comparison is case-sensitive, and shorter text
  // simply fails it.
  return text.substr(0, 15) == "BEGIN:VCALENDAR";
}

}  // namespace app_lib::ics
