/*
 * Sends read-only requests to the Canvas API and returns status, body and Link header. The base
 * URL comes from the settings and the path may come from the web layer, so parse_base_url() and
 * build_url() check both before the token is attached. request() then sends, parses through
 * into_response() and masks the token in whatever comes back. The two commands read their input
 * first and leave the exchange to a network task.
 */
#include "canvas/request.hpp"

#include <chrono>

#include "args.hpp"
#include "canvas/transport.hpp"
#include "net/mask.hpp"
#include "settings.hpp"
#include "shell/bounded_json.hpp"
#include "shell/log.hpp"
#include "text.hpp"

namespace app_lib::canvas {
namespace {

// The trailing slash matters: without it "/api/v10/" would pass the prefix tests.
constexpr std::string_view kApiPrefix = "/api/v1/";
constexpr std::string_view kInvalidBase = "Invalid Canvas base URL in Settings";
constexpr std::string_view kInvalidPath = "Invalid Canvas API path";

bool is_control(char32_t c) { return c <= 0x1F || (c >= 0x7F && c <= 0x9F); }

// A piece that a resolver would read as "." or ".." once "%2e" is decoded.
bool encoded_dot_segment(std::string_view piece) {
  // Remembers whether an escape was seen, so the function speaks only for encoded forms: "%2e%2E"
  // and ".%2e" are caught, while a literal ".." is left to the caller.
  bool encoded = false;
  std::string plain;
  for (std::size_t i = 0; i < piece.size();) {
    if (piece.size() - i >= 3 && text::ascii_iequals(piece.substr(i, 3), "%2e")) {
      plain += '.';
      encoded = true;
      i += 3;
    } else {
      plain += piece[i++];
    }
  }
  return encoded && (plain == "." || plain == "..");
}

// Accepts only a path that reads the same to this code and to a URL parser. "?" and "#" would end
// the path early, and parsers treat a backslash in an https URL as a slash.
bool path_is_plain(std::string_view path) {
  if (path.find_first_of("#?\\") != std::string_view::npos) return false;
  for (std::size_t i = 0; i < path.size();) {
    auto [c, n] = text::decode(path, i);
    if (text::is_white_space(c) || is_control(c)) return false;
    i += n;
  }
  // `<=` lets the loop look at an empty piece after a final slash; start then moves past the end
  // and the loop stops.
  for (std::size_t start = 0; start <= path.size();) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view piece = path.substr(start, end - start);
    // An encoded ".." would carry the token out of the API once the server decodes it.
    if (piece == ".." || encoded_dot_segment(piece)) return false;
    start = end + 1;
  }
  return true;
}

// application/x-www-form-urlencoded: space as "+", all but [A-Za-z0-9*-._] percent-encoded.
void form_encode(std::string& out, std::string_view s) {
  // The bytes are taken as unsigned, which keeps the shift below within the 16 digits for bytes
  // above 0x7F. "a b&é" becomes "a+b%26%C3%A9".
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (unsigned char c : s) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '*' ||
        c == '-' || c == '.' || c == '_') {
      out += static_cast<char>(c);
    } else if (c == ' ') {
      out += '+';
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
}

// The first `limit` code points of UTF-8 text.
std::string_view first_chars(std::string_view s, std::size_t limit) {
  // Advances by whole code points, so the cut never splits a character. The result is a view into
  // `s` and lives no longer than it.
  std::size_t at = 0;
  for (std::size_t n = 0; n < limit && at < s.size(); ++n) at += text::decode(s, at).second;
  return s.substr(0, at);
}

}  // namespace

// `link` is written as null when there is none, so the key is always present.
nlohmann::ordered_json CanvasResponse::to_json() const {
  nlohmann::ordered_json out;
  out["status"] = status;
  out["body"] = body;
  out["link"] = link ? nlohmann::ordered_json(*link) : nlohmann::ordered_json(nullptr);
  return out;
}

// Takes a listed host, or one that is longer than a platform suffix and ends with it. Only the
// argument is lower-cased, so the table entries have to be lower-case already.
bool allowed_canvas_host(std::string_view host) {
  std::string h = text::ascii_lower(host);
  for (const auto& row : kCanvasHosts)
    if (h == row.host) return true;
  for (auto suffix : config::kPlatformDomains)
    if (h.size() > suffix.size() && h.ends_with(suffix)) return true;
  return false;
}

shell::Result<Address> parse_base_url(std::string_view setting) {
  auto fail = shell::Result<Address>::failure(std::string(kInvalidBase));
  auto url = Address::parse(std::string(text::trim(setting)));
  if (!url) return fail;
  const shell::Url& u = url->parts;
  if (u.host.empty() || u.scheme != "https" || !u.username.empty() || u.password || u.query ||
      u.fragment || (!u.path.empty() && u.path != "/") || !allowed_canvas_host(u.host))
    return fail;
  return std::move(*url);
}

// Tests the path both as given and as resolved: the first test rejects spellings that a resolver
// could reinterpret, the second confirms where the URL really points. The query is added last and
// encoded, so it can't alter the checked parts.
shell::Result<Address> build_url(const Address& base, const std::string& path, const Query& query) {
  auto fail = shell::Result<Address>::failure(std::string(kInvalidPath));
  if (path.size() < kApiPrefix.size() || !path.starts_with(kApiPrefix)) return fail;
  if (!path_is_plain(path)) return fail;
  auto url = base.resolve(path);
  if (!url || url->parts.host != base.parts.host || url->parts.scheme != "https") return fail;
  // Whatever resolution did, the token goes to the API and nowhere else on the site.
  if (!url->parts.path.starts_with(kApiPrefix)) return fail;
  if (!query.empty()) {
    std::string q;
    // Pairs keep their order and repeated keys stay: {include[], term} and {per_page, 50} give
    // "include%5B%5D=term&per_page=50".
    for (const auto& [key, value] : query) {
      if (!q.empty()) q += '&';
      form_encode(q, key);
      q += '=';
      form_encode(q, value);
    }
    // Text and parts are changed together, because the client is given the text while other code
    // reads the parts.
    url->text += '?' + q;
    url->parts.query = std::move(q);
  }
  return std::move(*url);
}

// A value with any byte other than a tab or printable ASCII counts as absent, so callers handle a
// missing and an unreadable header alike.
std::optional<std::string> header_str(const net::Head& head, std::string_view name) {
  auto value = head.header(name);
  if (!value) return std::nullopt;
  for (unsigned char c : *value)
    if (!(c == '\t' || (c >= 0x20 && c <= 0x7E))) return std::nullopt;
  return value;
}

shell::Result<CanvasResponse> into_response(std::uint16_t status, std::optional<std::string> link,
                                            std::string_view path, std::string_view body) {
  std::string_view text = body;
  // The prefix is a guard that keeps a JSON answer from being run as a script; its nine characters
  // have to go before parsing.
  if (text.size() > 8 && text.starts_with("while(1);")) text.remove_prefix(9);
  json parsed = shell::parse_bounded(text);
  // What isn't JSON is a failure only with a 2xx status. An error page is returned with its
  // status, as a string of at most 2000 characters, so the caller can still see what went wrong.
  if (parsed.is_discarded()) {
    if (status >= 200 && status <= 299) {
      std::string_view short_path = path;
      // Shortens the path for the message: "/api/v1/users/self" reads "users/self".
      if (short_path.starts_with(kApiPrefix)) short_path.remove_prefix(kApiPrefix.size());
      return shell::Result<CanvasResponse>::failure("Canvas returned non-JSON for " +
                                                    std::string(short_path));
    }
    parsed = std::string(first_chars(body, 2000));
  }
  return CanvasResponse{status, std::move(parsed), std::move(link)};
}

// Fails when no usable answer came back. An HTTP error status is a successful result here, and
// callers such as download() have to look at `status`.
shell::Result<CanvasResponse> request(const Address& base, const std::string& token,
                                      const std::string& method, const std::string& path,
                                      const Query& query) {
  using R = shell::Result<CanvasResponse>;
  // The comparison is exact, so "get" is refused as well as every method that could change
  // something.
  if (method != "GET") return R::failure("Unsupported Canvas method");
  auto url = build_url(base, path, query);
  if (!url) return R::failure(url.error());
  auto client = client_builder().timeout(std::chrono::seconds(25)).build();
  if (!client) return R::failure(client.error());

  // A token with a line break would add headers of its own to the request.
  for (unsigned char c : token)
    if ((c < 0x20 && c != '\t') || c == 0x7F)
      return R::failure("Couldn't reach " + url->parts.host + " (failed to parse header value)");

  auto started = std::chrono::steady_clock::now();
  net::Request get;
  get.url = url->text;
  get.headers = {{"Authorization", "Bearer " + token}, {"Accept", "application/json"}};
  auto sent = client->send(get);
  if (!sent)
    return R::failure("Couldn't reach " + url->parts.host + " (" + net::reason(sent.failure()) +
                      ")");

  auto status = static_cast<std::uint16_t>(sent->head.status);
  auto log = shell::log::target("app_lib::canvas");
  // Given the path, not the full URL, so query values aren't passed to the log.
  net::log_status(*log, "GET", path, status,
                  net::elapsed_ms(started, std::chrono::steady_clock::now()));
  // Read as text: malformed UTF-8 becomes U+FFFD, as a JSON string must be well-formed.
  std::string body = text::to_utf8_lossy(sent->body);
  auto answer = into_response(status, header_str(sent->head, "Link"), path, body);
  if (!answer) return answer;
  // Runs on the parsed body, before anyone else sees the answer, in case the server repeats the
  // token. The Link header is masked as well.
  net::mask::json_in_place(answer->body, token);
  if (answer->link) answer->link = net::mask::text(*answer->link, token);
  return answer;
}

// Brings together what a request needs. The base URL is checked first, so the keychain isn't asked
// for a token that has nowhere to go.
shell::Result<Site> site(const shell::Paths& paths, secrets::Secrets& keychain) {
  using R = shell::Result<Site>;
  auto base = parse_base_url(settings::load(paths).canvasBaseUrl);
  if (!base) return R::failure(base.error());
  auto token = keychain.get("canvas_token");
  if (!token) return R::failure(token.error());
  // A keychain that fails and one that holds no token are different cases: the first passes on its
  // error, the second asks the user to add a token.
  if (!token.value()) return R::failure("Add your Canvas token in Settings");
  return Site{std::move(base.value()), std::move(*token.value())};
}

// The first argument that can't be read ends the command with its error. Method and path are
// passed on unchecked, as request() tests both before it sends.
void canvas_request(shell::Invoke& call) {
  auto method = args::get<std::string>(call, "method");
  if (!method) return call.responder->error(method.error());
  auto path = args::get<std::string>(call, "path");
  if (!path) return call.responder->error(path.error());
  auto query = args::get<args::Pairs>(call, "query");
  if (!query) return call.responder->error(query.error());
  auto found = site(call.app->paths(), secrets::keychain());
  if (!found) return call.responder->error(found.error());
  call.app->runtime().spawn_network([responder = call.responder, found = std::move(found.value()),
                                     method = std::move(method.value()),
                                     path = std::move(path.value()),
                                     query = std::move(query.value())] {
    auto answer = request(found.base, found.token, method, path, query);
    if (!answer) return responder->error(answer.error());
    responder->json(json(answer->to_json()));
  });
}

// Tries the token given in the call, not the stored one, and doesn't store it. A rejected token
// isn't an error of this command: the caller gets status 401 and decides.
void canvas_token_check(shell::Invoke& call) {
  auto token = args::get<std::string>(call, "token");
  if (!token) return call.responder->error(token.error());
  // Trimmed first, so a line break picked up while copying doesn't make request() refuse the
  // token, and the two checks below concern the value that is sent.
  std::string value{text::trim(token.value())};
  if (value.empty()) return call.responder->error("Paste your token first");
  if (value.size() > kMaxTokenBytes) return call.responder->error("That token is too long");
  auto base = parse_base_url(settings::load(call.app->paths()).canvasBaseUrl);
  if (!base) return call.responder->error(base.error());
  call.app->runtime().spawn_network(
      [responder = call.responder, base = std::move(base.value()), value = std::move(value)] {
        auto answer = request(base, value, "GET", "/api/v1/users/self", {});
        if (!answer) return responder->error(answer.error());
        // Only the status goes back; the user record in the body is dropped.
        responder->json(json{{"status", answer->status}});
      });
}

}  // namespace app_lib::canvas
