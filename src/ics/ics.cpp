/*
 * Answers the `ics_fetch` command by passing one URL through a chain of checks and threads. The
 * URL is normalised and a literal private address refused; a blocking thread then runs `admit`,
 * which loads the stored approvals and asks the gate for a verdict. An approved host goes straight
 * to the network pool, while an unknown one first needs the student's yes, which `approved`
 * records and saves. The shared responder travels along through the closures, so whichever step
 * ends the request can answer it.
 */
#include "ics/ics.hpp"

#include <spdlog/spdlog.h>

#include "args.hpp"
#include "ics/fetch.hpp"
#include "ics/gate.hpp"
#include "net/guard.hpp"
#include "net/link.hpp"
#include "shell/app.hpp"
#include "shell/log.hpp"

namespace app_lib::ics {
namespace {

using Responder = std::shared_ptr<shell::Responder>;

std::shared_ptr<spdlog::logger> logger() { return shell::log::target("app_lib::ics"); }

// Runs on the network pool, after the gate and any approval.
void download(shell::App* app, Responder responder, Url url, std::string host) {
  logger()->info("fetching a calendar from {}", host);
  Reach reach = net::guard::current_reach();
  auto bound = reach.feed_time.value_or(kFeedTime);
  auto deadline = Clock::now() + bound;
  constexpr const char* kSlow = "The calendar server took too long to respond";
  // The first answer wins: the download's, or this one when time runs out.
  app->runtime().after(std::chrono::duration_cast<std::chrono::milliseconds>(bound),
                       [responder] { responder->error(kSlow); });
  auto result = fetch_inner(url, reach, deadline);
  // A result that arrives at or after the deadline is dropped, even a good one, so the page gets
  // the same sentence whether this thread or the timer answers first.
  if (Clock::now() >= deadline) return responder->error(kSlow);
  if (!result) return responder->error(result.error());
  responder->json(result->to_json());
}

// A slow server must never hold a thread that file work is waiting for.
void start_download(shell::App* app, Responder responder, Url url, std::string host) {
  app->runtime().spawn_network([app, responder = std::move(responder), url = std::move(url),
                                host = std::move(host)] { download(app, responder, url, host); });
}

void approved(shell::App* app, Responder responder, Url url, std::string host) {
  std::set<std::string> copy;
  {
    // The lock covers only the insert and the copy; the file is written from the copy, so other
    // fetches don't wait at the gate for the disk.
    auto locked = state::STATE();
    locked.gate.approved.insert(host);
    copy = locked.gate.approved;
  }
  write_approvals(*app, copy);
  logger()->info("the student approved calendar downloads from {}", host);
  start_download(app, std::move(responder), std::move(url), std::move(host));
}

void admit(shell::App* app, Responder responder, Url url, std::string host) {
  // This lock ends with the statement, so the file is read without holding it. Two early fetches
  // may both read it; the second check of `loaded` below lets only the first merge its set, and
  // inserting rather than assigning keeps hosts approved in the meantime.
  bool loaded = state::STATE().gate.loaded;
  std::set<std::string> from_file;
  if (!loaded) from_file = read_approvals(*app);
  shell::Result<Verdict> verdict = Verdict::Approved;
  {
    auto locked = state::STATE();
    if (!locked.gate.loaded) {
      locked.gate.approved.insert(from_file.begin(), from_file.end());
      locked.gate.loaded = true;
    }
    verdict = gate(url, locked.gate, Clock::now());
  }
  if (!verdict) {
    logger()->warn("refused an ics fetch for {}: {}", host, verdict.error());
    return responder->error(verdict.error());
  }
  if (verdict.value() == Verdict::Approved) return start_download(app, responder, url, host);

  confirm_host(*app, host, [app, responder, url, host](bool allowed) {
    if (!allowed) {
      logger()->warn("the student refused a calendar download from {}", host);
      return responder->error("You didn't allow a calendar download from that server");
    }
    // The answer comes on the main thread; the approvals file is blocking work.
    app->runtime().spawn_blocking(
        [app, responder, url, host] { approved(app, responder, url, host); });
  });
}

}  // namespace

void ics_fetch(shell::Invoke& call) {
  auto text = args::get<std::string>(call, "url");
  if (!text) return call.responder->error(text.error());
  auto url = net::link::normalise_url(text.value());
  if (!url) return call.responder->error(url.error());
  std::string host = net::link::feed_host(url.value());
  // A literal private address is refused here, so it is never offered for approval or stored.
  if (auto literal = net::guard::parse_ip(url->bare_host());
      literal && !net::guard::may_connect(*literal, net::guard::current_reach())) {
    logger()->warn("refused an ics fetch for {}: {}", host, net::guard::kPrivate);
    return call.responder->error(net::guard::kPrivate);
  }
  // The work may run after this call has returned, so it takes the app pointer and a share of the
  // responder, not `call`.
  shell::App* app = call.app;
  auto responder = call.responder;
  app->runtime().spawn_blocking(
      [app, responder, u = std::move(url.value()), host] { admit(app, responder, u, host); });
}

}  // namespace app_lib::ics
