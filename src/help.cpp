/*
 * Checks a help message, posts it to the support service and reduces the outcome to an ok flag and
 * a short code. The command validates the record's shape on the calling thread, then sends from a
 * network task, which answers through the responder. Sending gathers the system details, prepares
 * the body and streams the reply under a size limit. Malformed arguments are answered as command
 * errors, while failures in sending come back as an ordinary result with a code.
 */
#include "help.hpp"

#include <fstream>

#include "args.hpp"
#include "config/app_config.hpp"
#include "net.hpp"
#include "shell/bounded_json.hpp"
#include "shell/log.hpp"
#include "text.hpp"

namespace app_lib::help {
namespace {

std::string trim(const std::string& s) { return std::string(text::trim(s)); }

// Unicode scalar values in UTF-8 text (the JSON reader has already checked the encoding).
std::size_t characters(const std::string& s) {
  std::size_t n = 0;
  // Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx). For "é", stored as C3 A9,
  // C3 counts and A9 does not, giving 1.
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

std::string unquote(std::string v) {
  // Strips one pair of matching quotes. The size check keeps a lone quote character from being
  // taken as both ends of a pair.
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    v = v.substr(1, v.size() - 2);
  return v;
}

}  // namespace

HelpDetails details(const std::string& os_release_path) {
  HelpDetails d{config::kVersion, "Linux"};
  std::ifstream in(os_release_path);
  std::string line, name, version;
  while (std::getline(in, line)) {
    // The prefix must stand at the start of the line, so PRETTY_NAME= is not mistaken for NAME=.
    // When a key is repeated, the last line wins.
    if (line.rfind("NAME=", 0) == 0) name = trim(unquote(line.substr(5)));
    if (line.rfind("VERSION_ID=", 0) == 0) version = trim(unquote(line.substr(11)));
  }
  if (!name.empty()) d.os = name;
  // Only digits and dots, at most 20 of them, are accepted. NAME="Example" with VERSION_ID="24.04"
  // gives "Example 24.04"; a version such as "rolling" is left off. If the file can't be read, the
  // answer stays "Linux".
  bool valid = !version.empty() && version.size() <= 20 &&
               version.find_first_not_of("0123456789.") == std::string::npos;
  if (valid) d.os += " " + version;
  return d;
}

std::optional<shell::json> prepare(const HelpRequest& request, const HelpDetails& details) {
  std::string message = trim(request.message);
  // The limit applies after trimming and counts characters, not bytes, so 4000 two-byte letters
  // still pass although they fill 8000 bytes.
  std::size_t length = characters(message);
  if (length < 1 || length > 4000) return std::nullopt;
  std::string where = trim(request.where);
  // The place is checked even when the details are not to be shared, so a bad one rejects the
  // message either way.
  if (where.empty() || where.size() > 80 ||
      where.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-:_") != std::string::npos)
    return std::nullopt;
  // Members in alphabetical order, as the service reads them.
  shell::json context = shell::json::object();
  if (request.include_details) {
    context["appVersion"] = details.app_version;
    context["os"] = details.os;
    context["where"] = where;
  } else {
    context["where"] = "unshared";
  }
  shell::json body = shell::json::object();
  body["context"] = std::move(context);
  body["message"] = message;
  return body;
}

// A 200 alone is not success: the body must be an object whose "sent" is the boolean true. A reply
// that can't be parsed, or that says false, counts as unavailable.
HelpResult result_for(long status, const std::string& body) {
  if (status == 200) {
    auto parsed = shell::parse_bounded(body);
    if (parsed.is_object() && parsed.contains("sent") && parsed["sent"].is_boolean())
      return parsed["sent"].get<bool>() ? HelpResult{true, std::nullopt}
                                        : HelpResult{false, "unavailable"};
    return {false, "unavailable"};
  }
  if (status == 400 || status == 413 || status == 422) return {false, "bad_request"};
  if (status == 429) return {false, "rate_limited"};
  return {false, "unavailable"};
}

shell::json to_json(const HelpResult& r) {
  shell::json out = shell::json::object();
  out["ok"] = r.ok;
  if (r.code) out["code"] = *r.code;
  return out;
}

shell::json to_json(const HelpDetails& d) {
  shell::json out = shell::json::object();
  out["appVersion"] = d.app_version;
  out["os"] = d.os;
  return out;
}

SupportTarget default_target() {
  SupportTarget t;
  t.base = std::string("https://") + config::kSupportHost;
  return t;
}

HelpResult send(const HelpRequest& request, const SupportTarget& target) {
  auto log = shell::log::target("app_lib::help");
  HelpDetails d = details();
  // Done before a client is built, so a message that fails its checks never reaches the network.
  auto body = prepare(request, d);
  if (!body) return {false, "bad_request"};
  auto builder = net::client_builder();
  builder.timeout(target.timeout);
  if (target.test_roots) builder.test_roots(*target.test_roots);
  auto client = builder.build();
  if (!client) {
    log->warn("couldn't build the help client ({})", client.error());
    return {false, "unavailable"};
  }
  net::Request req;
  req.method = "POST";
  req.url = target.base + "/v1/help";
  req.headers = {{"Content-Type", "application/json"}, {"Accept", "application/json"}};
  req.body = body->dump();

  constexpr std::size_t kLimit = 8192;
  auto started = std::chrono::steady_clock::now();
  std::string received;
  bool oversized = false;
  long status = 0;
  auto streamed = client->stream(
      req,
      [&](const net::Head& head) {
        status = head.status;
        if (auto length = head.header("Content-Length")) {
          try {
            // Refuses a reply by its declared length before reading the body. An unreadable length
            // is ignored, because the running count below still applies the limit.
            if (std::stoull(*length) > kLimit) oversized = true;
          } catch (...) {
          }
        }
        return !oversized;
      },
      [&](std::string_view piece) {
        // Tested before appending, so the buffer never grows past the limit. With 8000 bytes held,
        // a piece of 192 fits and one of 193 stops the stream.
        if (received.size() + piece.size() > kLimit) {
          oversized = true;
          return false;
        }
        received.append(piece);
        return true;
      });
  // Must come before the check of the stream's own result: the callbacks stop the transfer
  // themselves when the reply is too large, and that should not be reported as being offline.
  if (oversized) {
    log->info("POST /v1/help {} oversized-body", status);
    return {false, "unavailable"};
  }
  if (!streamed) {
    // A failure after the head is a broken-off answer: offline, without a line of its own.
    if (!streamed.failure().head)
      net::log_failure(*log, "POST", "/v1/help",
                       net::elapsed_ms(started, std::chrono::steady_clock::now()),
                       streamed.failure());
    return {false, "offline"};
  }
  net::log_status(*log, "POST", "/v1/help", status,
                  net::elapsed_ms(started, std::chrono::steady_clock::now()));
  return result_for(status, text::to_utf8_lossy(received));
}

void help_details(shell::Invoke& call) { call.responder->json(to_json(details())); }

void help_send(shell::Invoke& call) {
  auto req = args::get<shell::json>(call, "req");
  if (!req) return call.responder->error(req.error());
  // The record's members, each required and of its type.
  const shell::json& r = req.value();
  auto invalid = [&](const std::string& why) {
    call.responder->error(args::invalid("req", call.command, why));
  };
  if (!r.is_object()) return invalid(args::type_mismatch(r, "struct HelpRequest"));
  // All three members are looked up before any is typed, so a missing field is reported ahead of a
  // wrong type. The first problem found is the one answered.
  for (const char* key : {"message", "includeDetails", "context"})
    if (!r.contains(key)) return invalid(std::string("missing field `") + key + "`");
  if (!r["message"].is_string()) return invalid(args::type_mismatch(r["message"], "a string"));
  if (!r["includeDetails"].is_boolean())
    return invalid(args::type_mismatch(r["includeDetails"], "a boolean"));
  const shell::json& context = r["context"];
  if (!context.is_object()) return invalid(args::type_mismatch(context, "struct HelpContext"));
  if (!context.contains("where")) return invalid("missing field `where`");
  if (!context["where"].is_string())
    return invalid(args::type_mismatch(context["where"], "a string"));
  HelpRequest request{r["message"].get<std::string>(), r["includeDetails"].get<bool>(),
                      context["where"].get<std::string>()};
  // The task owns copies of the responder and the request, so it does not depend on the call once
  // this function has returned.
  auto responder = call.responder;
  call.app->runtime().spawn_network(
      [responder, request] { responder->json(to_json(send(request, default_target()))); });
}

}  // namespace app_lib::help
