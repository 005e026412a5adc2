/*
 * Relays one AI answer to a web page as it is streamed. claude_stream reads the arguments, lists a
 * run and queues a job, which fetches the key, builds the provider's request and hands it to send.
 * There the response bytes pass through the parser, become channel events, have the key masked and
 * go out through the relay. Stopping only sets a flag on the listed run; the exchange notices it
 * through the relay and winds itself up. A complete answer is closed with __end, while a refusal,
 * failure or stop is reported as __error.
 */
#include "claude/stream.hpp"

#include <atomic>
#include <list>
#include <memory>
#include <mutex>

#include "args.hpp"
#include "net/mask.hpp"
#include "providers/refusal.hpp"
#include "shell/app.hpp"
#include "shell/bounded_json.hpp"
#include "shell/log.hpp"
#include "text.hpp"

namespace app_lib::claude {
namespace {

using providers::Provider;
using Clock = std::chrono::steady_clock;

constexpr const char* kUnreachable = "Couldn't reach the AI service";
// A refused answer's first 65,536 characters are all that is used; no character is longer
// than 4 bytes.
constexpr std::size_t kRefusalChars = 65536;
constexpr std::size_t kRefusalBytes = 4 * kRefusalChars;
// The streams that are running, so a page can stop its own and a page that goes away stops
// every one of its web view.
struct Run {
  std::string label;
  std::uint64_t channel = 0;
  // Set by the thread that asks for the stop and read by the exchange without the list's lock,
  // hence atomic.
  std::atomic<bool> stop{false};
};

// The lock guards the list, not the flags inside the runs. Entries are added and removed by
// Registered alone.
struct Runs {
  std::mutex lock;
  std::list<std::shared_ptr<Run>> list;

  template <typename Match>
  void stop_if(Match match) {
    // The match runs with the lock held, so it must not register, remove or stop runs itself: the
    // mutex is not recursive.
    std::lock_guard guard(lock);
    for (auto& run : list)
      if (match(*run)) run->stop.store(true, std::memory_order_release);
  }
};

Runs& runs() {
  static Runs r;
  return r;
}

// Keeps a run listed for as long as its exchange lasts.
class Registered {
 public:
  // The label and channel are filled in before the run is listed, so a concurrent stop_if sees
  // them complete.
  Registered(std::string label, std::uint64_t channel) : run_(std::make_shared<Run>()) {
    run_->label = std::move(label);
    run_->channel = channel;
    std::lock_guard guard(runs().lock);
    runs().list.push_back(run_);
  }
  ~Registered() {
    std::lock_guard guard(runs().lock);
    // Compares pointers, so another run with the same label and channel stays listed.
    runs().list.remove(run_);
  }
  const Run& run() const { return *run_; }

 private:
  std::shared_ptr<Run> run_;
};

// Borrows the app and the run, so both must outlive it; the queued job holds the Registered that
// owns the run.
class ChannelRelay final : public Relay {
 public:
  ChannelRelay(shell::App& app, shell::Channel channel, const Run& run)
      : app_(app), channel_(std::move(channel)), run_(run) {}

  bool deliver(const ClaudeEvent& event) override {
    // A closed window ends the relay, but the stop flag is not looked at here: the closing
    // "stopped" event must still get through after a stop.
    if (!app_.window(channel_.label())) return false;
    return channel_.send(event.to_json());
  }
  bool stopped() const override {
    return run_.stop.load(std::memory_order_acquire) || !app_.window(channel_.label());
  }

 private:
  shell::App& app_;
  shell::Channel channel_;
  const Run& run_;
};

void log_broken(spdlog::logger& log, const char* form, const std::string& label,
                Clock::time_point started, const std::string& reason) {
  log.info("POST {} {} {}ms ({})", label, form, net::elapsed_ms(started, Clock::now()).count(),
           reason);
}

}  // namespace

ClaudeEvent ClaudeEvent::error(std::uint16_t status, std::string message) {
  return error_code(status, std::move(message), std::nullopt);
}

// Without a code the key is left out rather than sent as null. send uses status 0 for failures of
// the exchange itself.
ClaudeEvent ClaudeEvent::error_code(std::uint16_t status, std::string message,
                                    std::optional<std::string> code) {
  json data = {{"status", status}, {"message", std::move(message)}};
  if (code) data["code"] = std::move(*code);
  return ClaudeEvent{"__error", std::move(data)};
}

ClaudeEvent ClaudeEvent::end() { return ClaudeEvent{"__end", std::nullopt}; }

json ClaudeEvent::to_json() const {
  json out = {{"event", event}};
  if (data) out["data"] = *data;
  return out;
}

ClaudeEvent to_channel_event(const SseEvent& event) {
  ClaudeEvent out{event.event, std::nullopt};
  if (!event.data) return out;
  // Data that is not JSON, or nested too deep to re-serialise for the page, is relayed as text.
  json parsed = shell::parse_bounded(*event.data);
  if (!parsed.is_discarded()) {
    out.data = std::move(parsed);
    return out;
  }
  out.data = *event.data;
  return out;
}

// Status and code come from the shared refusal rules for each provider; only the wording differs
// for Anthropic. There {"error":{"message":"Busy"}} gives "Busy", while an empty body with status
// 529 gives "Claude API error (529)".
ClaudeEvent refusal_event(Provider provider, std::uint16_t status, std::string_view body) {
  auto r = providers::refusal(provider, status, body);
  if (provider != Provider::Anthropic) return ClaudeEvent::error_code(r.status, r.message, r.code);
  std::string message = "Claude API error (" + std::to_string(status) + ")";
  json parsed = shell::parse_bounded(body);
  if (parsed.is_object())
    if (auto error = parsed.find("error"); error != parsed.end() && error->is_object())
      if (auto m = error->find("message"); m != error->end() && m->is_string())
        message = m->get<std::string>();
  return ClaudeEvent::error_code(r.status, std::move(message), r.code);
}

void send(const providers::Outbound& outbound, Relay& relay, const providers::Endpoints& endpoints,
          std::chrono::milliseconds timeout) {
  auto client = endpoints.client(timeout);
  if (!client) {
    // Sent past the masking wrapper defined below, which is harmless because the text is a
    // constant.
    relay.deliver(ClaudeEvent::error(0, kUnreachable));
    return;
  }
  auto log = shell::log::target("app_lib::claude");
  // Everything relayed from the answer, events and refusals alike, has the key masked.
  auto deliver = [&relay, &outbound](ClaudeEvent event) {
    event.event = net::mask::text(event.event, outbound.secret);
    if (event.data) net::mask::json_in_place(*event.data, outbound.secret);
    return relay.deliver(event);
  };
  net::Request request;
  request.method = "POST";
  request.url = outbound.url;
  request.headers = {{"content-type", "application/json"}, {"accept", "text/event-stream"}};
  for (const auto& header : outbound.headers) request.headers.push_back(header);
  // Invalid UTF-8 in the body would make a strict dump throw; the replace handler puts U+FFFD in
  // its place.
  request.body = outbound.body.dump(-1, ' ', false, json::error_handler_t::replace);
  request.stop = [&relay] { return relay.stopped(); };

  // Records why on_data ended the transfer, since its false return alone cannot tell a stop from
  // an oversized event or a refusal that has been read far enough.
  enum class Halt { None, Stopped, Overflow, RefusalRead };
  Halt halt = Halt::None;
  bool refused = false;
  long status = 0;
  std::string refused_body;
  SseParser parser;
  auto started = Clock::now();

  auto on_head = [&](const net::Head& head) {
    status = head.status;
    // Redirects count as refusals too: a 302 has its body collected and is never parsed as events.
    refused = head.status < 200 || head.status > 299;
    log->info("POST {} {} {}ms", outbound.label, head.status,
              net::elapsed_ms(started, head.at).count());
    return true;
  };
  auto on_data = [&](std::string_view chunk) {
    if (refused) {
      // With 262,000 of the 262,144 bytes held, at most 144 more are taken. The subtraction cannot
      // wrap, because reaching the cap ends the transfer.
      refused_body.append(chunk.substr(0, kRefusalBytes - refused_body.size()));
      if (refused_body.size() < kRefusalBytes) return true;
      halt = Halt::RefusalRead;
      return false;
    }
    if (relay.stopped()) {
      halt = Halt::Stopped;
      return false;
    }
    // Events completed by this chunk are delivered before the overflow test, so the page keeps
    // what arrived whole ahead of an oversized block.
    for (const auto& event : parser.push(chunk)) {
      if (!deliver(to_channel_event(event))) {
        halt = Halt::Stopped;
        return false;
      }
    }
    if (parser.overflowed()) {
      halt = Halt::Overflow;
      return false;
    }
    return true;
  };

  auto outcome = client->stream(request, on_head, on_data);
  if (!outcome) {
    const net::Failure& failure = outcome.failure();
    // Without a head no status ever arrived, so the failure is logged as a transport error; a
    // break after a good head is a stream error. The page gets the same message for both.
    if (!failure.head) {
      log_broken(*log, "transport-error", outbound.label, started, net::reason(failure));
      deliver(ClaudeEvent::error(0, kUnreachable));
    } else if (refused) {
      // A refusal whose body broke off is judged on its status alone.
      deliver(refusal_event(outbound.provider, static_cast<std::uint16_t>(status), ""));
    } else {
      log_broken(*log, "stream-error", outbound.label, started, net::reason(failure));
      deliver(ClaudeEvent::error(0, kUnreachable));
    }
    return;
  }
  // A stop noticed by the client through request.stop leaves halt untouched and is recorded here.
  // RefusalRead must not be overwritten, or a long refusal would be reported as stopped.
  if (outcome->stopped && halt == Halt::None) halt = Halt::Stopped;
  if (halt == Halt::Stopped) {
    // Ending here closes the connection, so the provider stops writing an answer nobody reads.
    log_broken(*log, status ? "stream-error" : "transport-error", outbound.label, started,
               "stopped");
    deliver(ClaudeEvent::error_code(0, "The answer was stopped", "stopped"));
    return;
  }
  if (halt == Halt::Overflow) {
    log_broken(*log, "stream-error", outbound.label, started, "event too large");
    deliver(ClaudeEvent::error(0, kUnreachable));
    return;
  }
  if (refused) {
    // The byte cap can split the last character, so the text is made valid UTF-8 before it is cut
    // by characters.
    std::string text = text::to_utf8_lossy(refused_body);
    text.resize(providers::first_chars(text, kRefusalChars).size());
    deliver(refusal_event(outbound.provider, static_cast<std::uint16_t>(status), text));
    return;
  }
  // A last event whose closing blank line never came is still in the parser and has to go out
  // before __end.
  if (auto last = parser.finish())
    if (!deliver(to_channel_event(*last))) return;
  deliver(ClaudeEvent::end());
}

// Bad arguments, a keychain error or a request that cannot be built are answered through the
// responder. A missing key and whatever goes wrong in the exchange travel over the channel
// instead, and the call is then answered with null.
void claude_stream(shell::Invoke& call, secrets::Secrets& secrets,
                   const providers::Endpoints& endpoints, std::chrono::milliseconds timeout) {
  auto body = args::get<json>(call, "body");
  if (!body) return call.responder->error(body.error());
  auto betas = args::get<std::vector<std::string>>(call, "betas");
  if (!betas) return call.responder->error(betas.error());
  auto via = args::get<std::optional<std::string>>(call, "via");
  if (!via) return call.responder->error(via.error());
  auto channel = args::channel(call, "onEvent");
  if (!channel) return call.responder->error(channel.error());
  Provider provider = Provider::Anthropic;
  if (via.value()) {
    auto parsed = Provider::parse(*via.value());
    if (!parsed) return call.responder->error(parsed.error());
    provider = parsed.value();
  }
  shell::App& app = *call.app;
  auto responder = call.responder;
  // Listed before the exchange is queued, so a stop that comes at once is not missed.
  auto registered = std::make_shared<Registered>(channel->label(), channel->id());
  // The job can run after this call has returned, so it owns copies of the responder, channel and
  // endpoints. The app and the secrets are held by reference and must outlive it. Capturing
  // registered keeps the run listed until the job is destroyed.
  app.runtime().spawn_network([&app, &secrets, endpoints, timeout, responder, provider, registered,
                               channel = channel.value(), body = std::move(body.value()),
                               betas = std::move(betas.value())]() mutable {
    auto key = secrets.get(provider.account());
    if (!key) return responder->error(key.error());
    ChannelRelay relay(app, channel, registered->run());
    if (!key.value()) {
      relay.deliver(ClaudeEvent::error_code(400, "Add your own AI key in Settings", "no_key"));
      return responder->null();
    }
    auto out = providers::outbound(provider, *key.value(), std::move(body), betas, endpoints);
    if (!out) return responder->error(out.error());
    send(out.value(), relay, endpoints, timeout);
    responder->null();
  });
}

void claude_stream(shell::Invoke& call) {
  claude_stream(call, secrets::keychain(), providers::Endpoints::fixed(),
                std::chrono::seconds(600));
}

void claude_stream_stop(shell::Invoke& call) {
  auto channel = args::channel(call, "onEvent");
  if (!channel) return call.responder->error(channel.error());
  const std::string& label = channel->label();
  std::uint64_t id = channel->id();
  // Both parts must match, so a run of another web view with the same channel id goes on. Finding
  // no run, as when the answer has just ended, is no error.
  runs().stop_if([&](const Run& run) { return run.label == label && run.channel == id; });
  call.responder->null();
}

void end_for_webview(const std::string& label) {
  runs().stop_if([&](const Run& run) { return run.label == label; });
}

// Only sets the flags and returns; the exchanges may still be winding up afterwards.
void end_all() {
  runs().stop_if([](const Run&) { return true; });
}

}  // namespace app_lib::claude
