/*
 * Serves the two link commands and moves each step to the thread it needs. refs_fetch reads the
 * clipboard on the main thread and passes the text to the network pool, where read_title checks
 * the link, takes a place in the fetch window and downloads the page. A timer races the download
 * for one atomic flag, and only the first to set it answers. refs_copy hops to the main thread to
 * write its text. The fetch window is shared by all requests and is reached through locked() with
 * its mutex held.
 */
#include "refs/refs.hpp"

#include <spdlog/spdlog.h>

#include <atomic>

#include "args.hpp"
#include "shell/app.hpp"
#include "shell/log.hpp"
#include "text.hpp"

namespace app_lib::refs {
namespace {

using Responder = std::shared_ptr<shell::Responder>;

std::shared_ptr<spdlog::logger> logger() { return shell::log::target("app_lib::refs"); }

struct Shared {
  std::mutex mutex;
  ics::Limiter window;
};

// The static is built on first use, and the language makes that safe when several threads arrive
// together.
Shared& shared() {
  static Shared s;
  return s;
}

// Network pool: the link's checks, the limiter and the page fetch.
void read_title(shell::App* app, Responder responder, std::string text) {
  auto url = net::link::normalise_url(text);
  if (!url) return responder->error(url.error());
  if (auto caps = net::link::check_caps(url.value()); !caps) return responder->error(caps.error());
  // The Locked temporary dies at the end of this condition, so the mutex is free again before the
  // download starts. A link refused by the checks above uses up no place in the window.
  if (!locked().window.take_fetch(ics::Clock::now())) return responder->error(kTooManyLinks);

  std::string host = url->host;
  logger()->info("reading a title from {}", host);
  net::guard::Reach reach = net::guard::current_reach();
  auto bound =
      std::chrono::duration_cast<std::chrono::milliseconds>(reach.page_time.value_or(kPageTime));
  // The timer and the download get the same bound, which is kPageTime unless the reach sets its
  // own.
  auto deadline = ics::Clock::now() + bound;
  // Whichever ends first answers: the page, or the clock.
  auto settled = std::make_shared<std::atomic<bool>>(false);
  auto slow = [settled, responder, host, u = url.value()] {
    // exchange returns the previous value, so whoever sees false has won and must answer; the
    // other side stays silent.
    if (settled->exchange(true)) return;
    logger()->warn("timed out reading a title from {}", host);
    responder->json(untitled(u).to_json());
  };
  // Armed before fetch_head, which holds this thread until the download ends.
  app->runtime().after(bound, slow);
  auto page = fetch_head(url.value(), reach, deadline);
  // A page that arrives at or after the deadline counts as timed out even if the timer has not
  // fired yet. Going through slow keeps it to one answer and one warning.
  if (ics::Clock::now() >= deadline) return slow();
  if (settled->exchange(true)) return;
  // A failed download is no error to the caller: it still gets a reference with the link and site.
  if (!page) {
    logger()->warn("no title from {}: {}", host, page.error());
    return responder->json(untitled(url.value()).to_json());
  }
  responder->json(page_from_html(url.value(), page.value()).to_json());
}

}  // namespace

namespace limiter {
// The lock lasts as long as the returned object. The mutex is not recursive, so a thread that
// still holds one Locked must not ask for another.
Locked LIMITER() {
  auto& s = shared();
  return Locked{std::unique_lock<std::mutex>(s.mutex), s.window};
}
void reset() {
  auto l = LIMITER();
  l.window = ics::Limiter{};
}
}  // namespace limiter

limiter::Locked locked() { return limiter::LIMITER(); }

void clipboard_text(shell::App& app, Pasted done) {
  auto* board = app.platform().clipboard();
  if (!board) return done(std::nullopt);
  board->read_text([done](shell::Clipboard::Text got) { done(std::move(got)); });
}

// On false, done will not be called, so the caller has to answer by itself. The task keeps a
// pointer to the app, which must outlive it.
bool read_clipboard(shell::App& app, Pasted done) {
  shell::App* a = &app;
  return app.post_main([a, done] { clipboard_text(*a, done); });
}

bool write_clipboard(shell::App& app, const std::string& text) {
  auto* board = app.platform().clipboard();
  return board && board->set_text(text);
}

net::guarded::HopRules page_rules() {
  net::guarded::HopRules r;
  r.accept = "text/html, application/xhtml+xml;q=0.9, */*;q=0.1";
  r.label = "page";
  r.max_bytes = kMaxPageBytes;
  // A longer page is cut at the limit instead of refused, as titles and meta tags normally stand
  // near the start.
  r.cut_at_limit = true;
  r.unreachable = [](const std::string& reason) {
    return "Couldn't reach that page (" + reason + ")";
  };
  r.bad_status = [](long status) { return "That page answered " + std::to_string(status); };
  r.unparsable_location = "That link redirects somewhere Lumora will not follow";
  r.too_big = "That page is too big to read a title from";
  r.log = logger();
  return r;
}

shell::Result<std::string> fetch_head(const net::link::Url& url, const net::guard::Reach& reach,
                                      ics::Clock::time_point deadline) {
  auto got = net::guarded::guarded_get(url, page_rules(), reach, deadline);
  if (!got) return shell::Result<std::string>::failure(got.error());
  // The conversion has to tolerate broken input, since the cut can fall in the middle of a
  // multi-byte character.
  return app_lib::text::to_utf8_lossy(got->body);
}

void refs_fetch(shell::Invoke& call) {
  shell::App* app = call.app;
  Responder responder = call.responder;
  bool posted = read_clipboard(*app, [app, responder](std::optional<shell::Clipboard::Text> got) {
    if (!got) return responder->error(kNoClipboard);
    if (!got->text) return responder->error(kCopyFirst);
    // What refs_copy put there came from the page's script, not from the student.
    if (got->ours) return responder->error(kCopyFirst);
    // The main thread hands the text over here, because the checks and the download would hold it
    // up.
    app->runtime().spawn_network(
        [app, responder, text = std::move(*got->text)] { read_title(app, responder, text); });
  });
  if (!posted) responder->error(kNoClipboard);
}

void refs_copy(shell::Invoke& call) {
  auto text = args::get<std::string>(call, "text");
  if (!text) return call.responder->error(text.error());
  shell::App* app = call.app;
  Responder responder = call.responder;
  // The task runs after this command may have returned, so it owns the text and shares the
  // responder instead of referring to the call.
  auto on_main = [app, responder, t = std::move(text.value())] {
    if (!write_clipboard(*app, t)) return responder->error(kNoClipboard);
    responder->null();
  };
  if (!app->post_main(on_main)) responder->error(kNoClipboard);
}

}  // namespace app_lib::refs
