/*
 * Builds the settings from defaults overlaid with settings.json, and tests the stored Anthropic
 * key against the provider's model list. load takes the defaults, reads and parses the file and
 * hands the object to from_map. The defaults, the overlay and to_json all walk one key table,
 * while vaultPath is handled apart because it may be absent and must pass a path check. Settings
 * are not cached, so each load reads the file again. The key check takes the key from the secrets,
 * sends one request and returns model ids or a failure text.
 */
#include "settings.hpp"

#include <fstream>
#include <iterator>

#include "net.hpp"
#include "net/mask.hpp"
#include "shell/bounded_json.hpp"
#include "shell/log.hpp"
#include "text.hpp"

namespace app_lib::settings {
namespace {

using Field = std::string Settings::*;

// The member pointer lets one loop read or write every plain text setting. A new one needs a
// member in Settings and a row in the table, and the row's position sets its place in the JSON
// record.
struct Key {
  const char* name;
  Field field;
  // Assigned as a C string, so it has to end in NUL; a row that takes its pointer from a string
  // view relies on the view reaching the end of its literal.
  const char* fallback;
};

// Every key after `vaultPath`, in record order, with its default.
constexpr Key kKeys[] = {
    {"vaultInclude", &Settings::vaultInclude, ""},
    {"canvasBaseUrl", &Settings::canvasBaseUrl, kDefaultCanvasBaseUrl.data()},
    {"quickModel", &Settings::quickModel, "claude-sonnet-5"},
    {"deepModel", &Settings::deepModel, "claude-opus-5"},
    {"floatingOrb", &Settings::floatingOrb, "on"},
    {"vessaLook", &Settings::vessaLook, "ring"},
    {"vessaAccent", &Settings::vessaAccent, "navy"},
    {"vessaNotify", &Settings::vessaNotify, "on"},
    {"vessaQuietFrom", &Settings::vessaQuietFrom, "22:00"},
    {"vessaQuietTo", &Settings::vessaQuietTo, "07:00"},
    {"vessaCitation", &Settings::vessaCitation, "apa"},
    {"vessaHome", &Settings::vessaHome, "auto"},
    {"vessaNoNotch", &Settings::vessaNoNotch, "nothing"},
    {"vessaPeek", &Settings::vessaPeek, "hover"},
    {"vessaSneak", &Settings::vessaSneak, "on"},
    {"canvasTokenExpires", &Settings::canvasTokenExpires, ""},
    {"macWidgets", &Settings::macWidgets, "on"},
    {"recordingAudioDays", &Settings::recordingAudioDays, "14"},
};

// A notes folder must be an absolute path below the root: a relative one would be resolved
// against the working folder and the root would put the whole disk inside every path check.
bool usable_vault(const std::string& text) {
  std::filesystem::path p(text);
  if (!p.is_absolute()) return false;
  auto normal = p.lexically_normal();
  // Normalising first catches disguised roots: "/home/.." becomes "/" and is refused, as is "/"
  // itself. Whether the folder exists is not checked.
  return normal != normal.root_path();
}

std::optional<std::string> read_utf8(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad() || !text::is_utf8(text)) return std::nullopt;
  return text;
}

}  // namespace

nlohmann::ordered_json Settings::to_json() const {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  // The key is written even without a folder, as null, so readers can count on its presence.
  out["vaultPath"] = vaultPath ? json(*vaultPath) : json(nullptr);
  for (const auto& key : kKeys) out[key.name] = this->*key.field;
  return out;
}

Settings defaults(const shell::Paths& paths) {
  Settings s;
  if (!paths.document_dir.empty()) {
    auto vault = text::to_utf8_lossy((paths.document_dir / "Lumora").string());
    // With no Documents folder, or one that gives an unusable path, vaultPath stays empty.
    if (usable_vault(vault)) s.vaultPath = std::move(vault);
  }
  for (const auto& key : kKeys) s.*key.field = key.fallback;
  return s;
}

Settings defaults(const shell::App& app) { return defaults(app.paths()); }

std::optional<std::string> clean(const json& value) {
  if (!value.is_string()) return std::nullopt;
  std::string_view v = text::trim(value.get_ref<const std::string&>());
  // The length test keeps a lone quote character from being taken as both ends of a pair. Example:
  // "' apa '" loses its quotes and is trimmed again to "apa", while "''" becomes empty and yields
  // nothing.
  if (v.size() >= 2 &&
      ((v.front() == '"' && v.back() == '"') || (v.front() == '\'' && v.back() == '\''))) {
    v = text::trim(v.substr(1, v.size() - 2));
  }
  if (v.empty()) return std::nullopt;
  return std::string(v);
}

// A key that is missing, not a string or empty after cleaning leaves the value already in s. So a
// stored "  " for vessaCitation keeps "apa", and a setting cannot be blanked by storing an empty
// string. Other text is taken as it is, without a check against permitted choices, and unknown
// keys are ignored.
Settings from_map(const json& object, Settings s) {
  if (!object.is_object() || object.empty()) return s;
  if (auto it = object.find("vaultPath"); it != object.end()) {
    // A relative path or the root is dropped here, and the default folder stays in force.
    if (auto v = clean(*it); v && usable_vault(*v)) s.vaultPath = std::move(v);
  }
  for (const auto& key : kKeys) {
    auto it = object.find(key.name);
    if (it == object.end()) continue;
    if (auto v = clean(*it)) s.*key.field = std::move(*v);
  }
  return s;
}

Settings load(const shell::Paths& paths) {
  Settings base = defaults(paths);
  if (paths.data_dir.empty()) return base;
  auto text = read_utf8(paths.data_dir / "settings.json");
  if (!text) return base;
  json parsed = shell::parse_bounded(*text);
  // Malformed JSON and a top level that is no object both become an empty object, which from_map
  // answers with the defaults unchanged.
  if (parsed.is_discarded() || !parsed.is_object()) parsed = json::object();
  return from_map(parsed, std::move(base));
}

Settings load(const shell::App& app) { return load(app.paths()); }

std::optional<std::filesystem::path> vault_root(const shell::App& app) {
  auto s = load(app);
  if (!s.vaultPath) return std::nullopt;
  return std::filesystem::path(*s.vaultPath);
}

bool is_on(std::string_view value) { return value == "on"; }

// The answer channel carries plain JSON objects, whose members it sends in name order.
void settings_defaults(shell::Invoke& call) {
  call.responder->json(json(defaults(*call.app).to_json()));
}

std::vector<std::string> model_ids(const json& body) {
  std::vector<std::string> ids;
  if (!body.is_object()) return ids;
  auto data = body.find("data");
  if (data == body.end() || !data->is_array()) return ids;
  for (const auto& model : *data) {
    // Bad elements are skipped and do not fail the list: ids "a", 7 and "b" give "a" and "b".
    if (!model.is_object()) continue;
    auto id = model.find("id");
    if (id != model.end() && id->is_string()) ids.push_back(id->get<std::string>());
  }
  return ids;
}

shell::Result<KeyCheck> list_models(const std::string& key, const ModelListTarget& target) {
  using R = shell::Result<KeyCheck>;
  auto built = net::client(target.timeout);
  if (!built) return R::failure(built.error());
  auto log = shell::log::target("app_lib::settings");
  auto started = std::chrono::steady_clock::now();
  net::Request request;
  request.url = target.api_base + "/v1/models";
  // Only this one page is asked for; no later page is followed.
  request.query = {{"limit", "100"}};
  request.headers = {{"x-api-key", key}, {"anthropic-version", "2023-06-01"}};
  auto sent = built->send(request);
  // A failed send may still carry a response head, when the status arrived but the exchange did
  // not complete. Only a failure without one is "unreachable".
  if (!sent && !sent.failure().head) {
    net::log_failure(*log, "GET", "/v1/models",
                     net::elapsed_ms(started, std::chrono::steady_clock::now()), sent.failure());
    return R::failure("unreachable");
  }
  const net::Head& head = sent ? sent->head : *sent.failure().head;
  net::log_status(*log, "GET", "/v1/models", head.status, net::elapsed_ms(started, head.at));
  std::string status = "status:" + std::to_string(head.status);
  // Tested before the check for a complete body, so a 401 whose body broke off still reads as
  // "rejected". A 200 that broke off gets past both range tests and ends as "status:200".
  if (head.status == 401 || head.status == 403) return R::failure("rejected");
  if (head.status < 200 || head.status > 299) return R::failure(status);
  if (!sent) return R::failure(status);
  json body = shell::parse_bounded(sent->body);
  if (body.is_discarded()) return R::failure(status);
  // Has to come before model_ids, which copies the ids out of this body into the answer.
  net::mask::json_in_place(body, key);
  return KeyCheck{model_ids(body)};
}

shell::Result<KeyCheck> claude_key_check(secrets::Secrets& secrets, const ModelListTarget& target) {
  auto key = secrets.get("anthropic_api_key");
  if (!key) return shell::Result<KeyCheck>::failure(key.error());
  // No stored key is told apart from a keychain failure, which passes on its own text. Neither
  // sends a request.
  if (!key.value()) return shell::Result<KeyCheck>::failure("no_key");
  return list_models(*key.value(), target);
}

void claude_key_check(shell::Invoke& call) {
  auto responder = call.responder;
  // Reading the key can wait for an unlock prompt and the request for the network, so both run off
  // the calling thread. The responder is captured by value because the task can outlive the call.
  call.app->runtime().spawn_network([responder] {
    auto checked = claude_key_check(secrets::keychain(), ModelListTarget{});
    if (!checked) return responder->error(checked.error());
    responder->json({{"models", checked->models}});
  });
}

}  // namespace app_lib::settings
