#pragma once
// The AI stream relay: one streamed provider request per call, its server-sent events relayed
// on the page's channel as they arrive, closed by exactly one `__end` or `__error`.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "claude/sse.hpp"
#include "providers/provider.hpp"
#include "secrets.hpp"
#include "shell/invoke.hpp"

namespace app_lib::claude {

using shell::json;

/// One message on the channel.
struct ClaudeEvent {
  std::string event;
  std::optional<json> data;

  /// An `__error` event without a code.
  static ClaudeEvent error(std::uint16_t status, std::string message);
  /// An `__error` event whose data carries the code when there is one.
  static ClaudeEvent error_code(std::uint16_t status, std::string message,
                                std::optional<std::string> code);
  static ClaudeEvent end();

  /// {event, data}, the key `data` left out when there is none.
  json to_json() const;
};

/// The channel form of a parsed event: data that parses as one JSON value goes as that value,
/// anything else as text.
ClaudeEvent to_channel_event(const SseEvent& event);

/// The `__error` event of a refused request.
ClaudeEvent refusal_event(providers::Provider provider, std::uint16_t status,
                          std::string_view body);

/// Where one stream's events go.
class Relay {
 public:
  virtual ~Relay() = default;
  /// Hands one event on; false when it could not be delivered, which ends the exchange.
  virtual bool deliver(const ClaudeEvent& event) = 0;
  /// True once the page asked to stop or went away.
  virtual bool stopped() const = 0;
};

/// Performs the exchange and relays its events; the last one delivered closes the stream.
void send(const providers::Outbound& outbound, Relay& relay,
          const providers::Endpoints& endpoints = providers::Endpoints::fixed(),
          std::chrono::milliseconds timeout = std::chrono::seconds(600));

/// The command: runs as a task, the exchange on the network pool; answers null once it is over.
void claude_stream(shell::Invoke& call);
void claude_stream(shell::Invoke& call, secrets::Secrets& secrets,
                   const providers::Endpoints& endpoints, std::chrono::milliseconds timeout);

/// Ends the stream that answers on the caller's channel `onEvent`; runs at once, answers null.
void claude_stream_stop(shell::Invoke& call);

/// Ends every stream of a web view whose page went away or started loading again.
void end_for_webview(const std::string& label);

/// Ends every stream, so that quitting does not wait for them.
void end_all();

}  // namespace app_lib::claude
