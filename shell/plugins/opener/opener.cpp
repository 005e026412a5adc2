/*
 * Decides which addresses a page may open and passes those on to a launcher. At init the "allow"
 * entries of the capabilities become patterns in one list; open_url then checks each address
 * against that list and launches the rebuilt form, not the text the page sent. Web addresses must
 * match a listed host exactly, while mail links are cut down to a few fields. With an empty list
 * every address is refused.
 */
#include "opener.hpp"

#include <algorithm>

#include "../../app.hpp"
#include "../../log.hpp"
#include "../../url.hpp"
#include "../args.hpp"

namespace shell::plugins::opener {
namespace {

// The lambda takes unsigned char because std::tolower is undefined for negative values, which
// bytes above 0x7f would be as plain char.
std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

// Spaces, controls, backslashes and non-ASCII bytes are read differently by different URL
// parsers, so an address holding any is not handed on.
bool plain(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](unsigned char c) {
    return c > 0x20 && c < 0x7f && c != '\\' && c != '"' && c != '<' && c != '>' && c != '`';
  });
}

bool address_char(unsigned char c) {
  return std::isalnum(c) || std::string_view(".!#$%'*+/=^_{|}~@,-").find(c) != std::string::npos;
}

}  // namespace

std::optional<AddressPattern> parse_pattern(const std::string& text) {
  if (text == "mailto:*") return AddressPattern{"mailto", ""};
  const std::string head = "https://", tail = "/*";
  if (text.size() <= head.size() + tail.size() || text.rfind(head, 0) != 0 ||
      text.compare(text.size() - tail.size(), tail.size(), tail) != 0)
    return std::nullopt;
  std::string host = lower(text.substr(head.size(), text.size() - head.size() - tail.size()));
  if (host.find_first_of("/:@*?#") != std::string::npos) return std::nullopt;
  return AddressPattern{"https", host};
}

std::optional<std::string> clean_mailto(const std::string& written) {
  std::string url;
  for (char c : written) url += c == ' ' ? std::string("%20") : std::string(1, c);
  if (!plain(url) || lower(url.substr(0, 7)) != "mailto:") return std::nullopt;
  std::string rest = url.substr(7);
  auto hash = rest.find('#');
  if (hash != std::string::npos) rest.resize(hash);
  auto q = rest.find('?');
  std::string address = rest.substr(0, q);
  if (!std::all_of(address.begin(), address.end(), address_char)) return std::nullopt;
  std::string out = "mailto:" + address;
  if (q == std::string::npos) return out;
  std::optional<std::string> subject, body;
  std::string query = rest.substr(q + 1);
  std::size_t start = 0;
  // The last field has no '&' after it, so amp becomes query.size() and start ends one past it,
  // which stops the loop. An empty query gives one empty field, which is ignored.
  while (start <= query.size()) {
    auto amp = query.find('&', start);
    if (amp == std::string::npos) amp = query.size();
    std::string field = query.substr(start, amp - start);
    start = amp + 1;
    auto eq = field.find('=');
    std::string key = lower(field.substr(0, eq));
    std::string value = eq == std::string::npos ? "" : field.substr(eq + 1);
    // The first subject and the first body count; repeats are ignored.
    if (key == "subject" && !subject) subject = value;
    if (key == "body" && !body) body = value;
  }
  // The body follows "?" when there is no subject and "&" when there is one.
  std::string sep = "?";
  if (subject) out += sep + "subject=" + *subject, sep = "&";
  if (body) out += sep + "body=" + *body;
  return out;
}

std::optional<std::string> allowed_address(const std::string& url,
                                           const std::vector<AddressPattern>& list) {
  // Mail links branch off before the plain() check, because clean_mailto accepts spaces and runs
  // that check itself after replacing them.
  if (lower(url.substr(0, 7)) == "mailto:") {
    bool listed = std::any_of(list.begin(), list.end(),
                              [](const AddressPattern& p) { return p.scheme == "mailto"; });
    return listed ? clean_mailto(url) : std::nullopt;
  }
  if (!plain(url)) return std::nullopt;
  auto parsed = Url::parse(url);
  if (!parsed || parsed->scheme != "https" || parsed->host.empty()) return std::nullopt;
  if (!parsed->username.empty() || parsed->password) return std::nullopt;
  if (parsed->port && *parsed->port != 443) return std::nullopt;
  bool listed = std::any_of(list.begin(), list.end(), [&](const AddressPattern& p) {
    return p.scheme == "https" && p.host == parsed->host;
  });
  if (!listed) return std::nullopt;
  // Handed on as rebuilt from its parts, so the handler sees the host that was checked.
  std::string out = "https://" + parsed->host + (parsed->path.empty() ? "/" : parsed->path);
  if (parsed->query) out += "?" + *parsed->query;
  if (parsed->fragment) out += "#" + *parsed->fragment;
  return out;
}

OpenerPlugin::OpenerPlugin(Launcher launch) : launch_(std::move(launch)) {
  table_ = {{"open_url", Runs::AtOnce, [this](App&, Invoke& call) { open_url(call); }}};
}

Status OpenerPlugin::init(App& app) {
  for (const auto& cap : app.context().capabilities) {
    if (!cap.scopes.contains("opener")) continue;
    const auto& s = cap.scopes["opener"];
    if (!s.contains("allow") || !s["allow"].is_array()) continue;
    for (const auto& e : s["allow"]) {
      // A malformed entry is passed over silently, and one with an unknown form is logged; neither
      // stops the plugin from starting.
      if (!e.is_object() || !e.contains("url") || !e["url"].is_string()) continue;
      if (auto p = parse_pattern(e["url"]))
        list_.push_back(*p);
      else
        log::target("shell::opener")->warn("skipped an opener entry it cannot read");
    }
  }
  return {};
}

void OpenerPlugin::open_url(Invoke& call) {
  json args = arguments(call);
  auto url = text(call, args, "url");
  if (!url) return call.responder->error(url.error());
  auto address = allowed_address(url.value(), list_);
  if (!address) {
    // The log line leaves the address out; only the answer to the page repeats it.
    log::target("shell::opener")->warn("refused to open an address outside the opener list");
    return call.responder->error("Not allowed to open url " + url.value());
  }
  // An error here means the launcher could not start. A handler that fails later is only logged,
  // as the call has been answered by then.
  if (auto s = launch_(*address); !s)
    return call.responder->error("Couldn't open the address: " + s.error());
  call.responder->null();
}

std::unique_ptr<Plugin> make() {
  return make([](const std::string& address) {
    auto where = Url::parse(address);
    // Only the host goes into the log, so paths, queries and mail addresses stay out of it.
    std::string label = where && !where->host.empty() ? where->host : "a mail link";
    return open_with_desktop(address, [label](const std::string& error) {
      log::target("shell::opener")->warn("the default handler failed for {} ({})", label, error);
    });
  });
}

std::unique_ptr<Plugin> make(Launcher launch) {
  return std::make_unique<OpenerPlugin>(std::move(launch));
}

}  // namespace shell::plugins::opener
