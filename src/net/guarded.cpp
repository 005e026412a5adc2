/*
 * Downloads a link hop by hop under one deadline. Each turn of the loop in guarded_get checks the
 * current host, builds a client pinned to the addresses found, streams the answer through two
 * callbacks, and then follows a redirect, fails or returns the body. The callbacks leave their
 * findings in locals, which are read only after the stream has ended without a failure. The rules'
 * logger and sentence functions are used without a test, so they must be set.
 */
#include "net/guarded.hpp"

#include <spdlog/spdlog.h>

#include <optional>

#include "net.hpp"

namespace app_lib::net::guarded {
namespace {

bool is_redirect(long status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Takes digits only: an empty text, a sign, a space or a comma gives nothing.
std::optional<std::uint64_t> parse_unsigned(std::string_view s) {
  if (s.empty()) return std::nullopt;
  std::uint64_t n = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
    // Tested before the multiplication, which would wrap. With 1844674407370955161 read so far, a
    // final 5 gives exactly UINT64_MAX and passes, while a final 6 is refused.
    if (n > (UINT64_MAX - digit) / 10) return std::nullopt;
    n = n * 10 + digit;
  }
  return n;
}

// A hop may run a little past the overall bound, so that running out of time is always seen as
// the bound's and never as a transport failure of its own.
std::chrono::milliseconds left_until(Clock::time_point deadline) {
  // Rounding up keeps a started millisecond: 0.2 ms left becomes 1 + 25 = 26 ms. Well past the
  // deadline the sum is negative, and pinned_client raises it to 1 ms.
  return std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()) +
         std::chrono::milliseconds(25);
}

}  // namespace

bool is_visible_ascii(std::string_view value) {
  for (unsigned char c : value)
    if (c != '\t' && (c < 0x20 || c > 0x7e)) return false;
  return true;
}

shell::Result<Fetched> guarded_get(const Url& start, const HopRules& rules, const Reach& reach,
                                   Clock::time_point deadline) {
  using R = shell::Result<Fetched>;
  auto& log = *rules.log;
  const auto started = Clock::now();
  // Counts from the start of the first hop, so the times logged for later hops include the earlier
  // ones.
  auto ms = [&started] { return elapsed_ms(started, Clock::now()); };
  Url current = start;
  int redirects = 0;
  for (;;) {
    auto checked = guard::check_public(current, reach);
    if (!checked) return R::failure(checked.error());
    auto client = guard::pinned_client(current, checked.value(), reach, left_until(deadline));
    if (!client) return R::failure(client.error());

    Request request;
    request.url = current.href;
    request.headers = {{"Accept", rules.accept}};
    // New for each hop, so nothing from a redirect's answer reaches the final result.
    Fetched got;
    std::optional<std::string> location;
    std::optional<std::string> refusal;
    auto on_head = [&](const Head& head) {
      got.status = head.status;
      if (is_redirect(head.status)) {
        location = head.header("Location");
        return false;
      }
      if (head.status < 200 || head.status > 299) return false;
      if (auto length = head.header("Content-Length"); length && is_visible_ascii(*length)) {
        auto declared = parse_unsigned(*length);
        if (declared && *declared > rules.max_bytes) {
          refusal = rules.too_big;
          return false;
        }
      }
      if (auto type = head.header("Content-Type"); type && is_visible_ascii(*type))
        got.content_type = *type;
      return true;
    };
    auto on_data = [&](std::string_view chunk) {
      // The body never grows past max_bytes, so the subtraction below cannot wrap. With a limit of
      // 10, 8 bytes held and a chunk of 5, cutting keeps 2 more bytes and leaves refusal empty, so
      // the fetch still succeeds.
      if (got.body.size() + chunk.size() <= rules.max_bytes) {
        got.body.append(chunk);
        return true;
      }
      if (rules.cut_at_limit)
        got.body.append(chunk.substr(0, rules.max_bytes - got.body.size()));
      else
        refusal = rules.too_big;
      return false;
    };
    auto sent = client->stream(request, on_head, on_data);
    if (!sent) {
      log_failure(log, "GET", rules.label, ms(), sent.failure());
      return R::failure(rules.unreachable(reason(sent.failure())));
    }
    if (refusal) {
      log_status(log, "GET", rules.label, got.status, ms());
      return R::failure(*refusal);
    }

    if (is_redirect(got.status)) {
      log_status(log, "GET", rules.label, got.status, ms());
      // Counted before the comparison, so the fifth redirect is followed and the sixth ends with
      // its own status.
      ++redirects;
      if (!location || !is_visible_ascii(*location) || redirects > kMaxRedirects)
        return R::failure(rules.bad_status(got.status));
      auto target = link::resolve_location(current, *location);
      if (!target) return R::failure(rules.unparsable_location);
      // resolve_location accepts any scheme; an http target is refused here, before its host is
      // looked up.
      auto next = link::normalise_url(*target);
      if (!next) return R::failure(next.error());
      current = std::move(next.value());
      continue;
    }
    if (got.status < 200 || got.status > 299) {
      log_status(log, "GET", rules.label, got.status, ms());
      return R::failure(rules.bad_status(got.status));
    }
    log.info("GET {} {} {}ms {}B", rules.label, got.status, ms().count(), got.body.size());
    return got;
  }
}

}  // namespace app_lib::net::guarded
