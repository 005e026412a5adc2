/*
 * Tests a provider key by asking that provider for its model list. The command reads its
 * arguments, then a network task tries either the key it was given or the stored one; both ways
 * end in list_with, which sends one request and turns the answer into a KeyCheck. A key that
 * cannot be used or a keychain failure comes back as an error, while a missing key, an unreachable
 * server or a refusal is an ordinary answer with ok false and a detail.
 */
#include "providers/check.hpp"

#include "args.hpp"
#include "net/mask.hpp"
#include "providers/refusal.hpp"
#include "settings.hpp"
#include "shell/app.hpp"
#include "shell/bounded_json.hpp"
#include "shell/log.hpp"
#include "text.hpp"

namespace app_lib::providers {
namespace {

// The model-list request of each provider, on its API server.
net::Request model_list(Provider provider, const std::string& key, const Endpoints& endpoints) {
  net::Request request;
  const std::string& base = endpoints.base(provider);
  switch (provider.value()) {
    case Provider::Anthropic:
      request.url = base + "/v1/models";
      // list_with sends a single request and follows no further page, so this is the largest
      // number of Anthropic models a check asks for.
      request.query = {{"limit", "100"}};
      request.headers = {{"x-api-key", key}, {"anthropic-version", "2023-06-01"}};
      break;
    case Provider::OpenAI:
    case Provider::Xai:
      request.url = base + "/v1/models";
      request.headers = {{"authorization", "Bearer " + key}};
      break;
    case Provider::Gemini:
      request.url = base + "/v1beta/models";
      request.query = {{"pageSize", "1000"}};
      request.headers = {{"x-goog-api-key", key}};
      break;
  }
  return request;
}

// "models/abc" becomes "abc", and a doubled prefix is removed twice. The prefix has to go before
// is_model_id sees the name, because a slash is not a model character.
std::string strip_models_prefix(std::string name) {
  constexpr std::string_view prefix = "models/";
  while (name.rfind(prefix, 0) == 0) name.erase(0, prefix.size());
  return name;
}

}  // namespace

KeyCheck KeyCheck::fail(std::string detail) { return KeyCheck{false, std::move(detail), {}}; }

nlohmann::ordered_json KeyCheck::to_json() const {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  out["ok"] = ok;
  // The key "detail" is left out when there is none, whereas "models" is written even when empty.
  if (detail) out["detail"] = *detail;
  out["models"] = models;
  return out;
}

std::vector<std::string> model_ids(Provider provider, const json& answer) {
  std::vector<std::string> ids;
  if (provider != Provider::Gemini) {
    for (auto& id : settings::model_ids(answer))
      if (is_model_id(id)) ids.push_back(std::move(id));
    return ids;
  }
  if (!answer.is_object()) return ids;
  auto models = answer.find("models");
  if (models == answer.end() || !models->is_array()) return ids;
  for (const auto& model : *models) {
    // An entry of the wrong shape is skipped by itself, so one odd model does not lose the rest of
    // the list.
    if (!model.is_object()) continue;
    auto methods = model.find("supportedGenerationMethods");
    auto name = model.find("name");
    if (methods == model.end() || !methods->is_array() || name == model.end() || !name->is_string())
      continue;
    bool generates = false;
    // Keeps models that can generate text: ["embedContent", "generateContent"] passes,
    // ["embedContent"] does not. An element that is not a string simply compares unequal.
    for (const auto& m : *methods) generates = generates || m == "generateContent";
    if (!generates) continue;
    auto id = strip_models_prefix(name->get<std::string>());
    if (is_model_id(id)) ids.push_back(std::move(id));
  }
  return ids;
}

namespace {

KeyCheck list_with(Provider provider, const std::string& key, const Endpoints& endpoints,
                   std::chrono::milliseconds timeout) {
  auto client = endpoints.client(timeout);
  if (!client) return KeyCheck::fail("unreachable");

  auto log = shell::log::target("app_lib::providers");
  std::string label = std::string(provider.id()) + " models";
  auto started = std::chrono::steady_clock::now();
  auto sent = client->send(model_list(provider, key, endpoints));
  // A failure that carries a head means the server did answer and only the body was lost. Its
  // status still tells whether the key was accepted, so only a failure without a head counts as
  // unreachable.
  if (!sent && !sent.failure().head) {
    net::log_failure(*log, "GET", label, net::elapsed_ms(started, std::chrono::steady_clock::now()),
                     sent.failure());
    return KeyCheck::fail("unreachable");
  }
  const net::Head& head = sent ? sent->head : *sent.failure().head;
  net::log_status(*log, "GET", label, head.status, net::elapsed_ms(started, head.at));
  // A body that broke off counts as empty.
  std::string body = sent ? std::move(sent->body) : std::string();
  auto status = static_cast<std::uint16_t>(head.status);
  if (head.status < 200 || head.status > 299)
    return KeyCheck::fail(check_detail(provider, status, body));
  json parsed = shell::parse_bounded(body);
  // The status alone decides ok: a 2xx answer that is not valid JSON is read as null and still
  // proves the key, for Gemini with an empty model list.
  if (parsed.is_discarded()) parsed = nullptr;
  // Has to come before model_ids, so that the ids handed to the caller are taken from the masked
  // answer.
  net::mask::json_in_place(parsed, key);
  return KeyCheck{true, std::nullopt, model_ids(provider, parsed)};
}

}  // namespace

shell::Result<KeyCheck> key_check(Provider provider, secrets::Secrets& secrets,
                                  const Endpoints& endpoints, std::chrono::milliseconds timeout) {
  using R = shell::Result<KeyCheck>;
  auto key = secrets.get(provider.account());
  if (!key) return R::failure(key.error());
  // An empty optional means the keychain was read but holds no key, which is an answer; a failed
  // read was returned as an error above.
  if (!key.value()) return KeyCheck::fail("no_key");
  if (!is_header_safe(*key.value())) return R::failure(kKeyNotUsable);
  return list_with(provider, *key.value(), endpoints, timeout);
}

shell::Result<KeyCheck> candidate_check(Provider provider, const std::string& key,
                                        const Endpoints& endpoints,
                                        std::chrono::milliseconds timeout) {
  using R = shell::Result<KeyCheck>;
  // The same limits a stored key is held to, so a key that passes here can be stored.
  std::string trimmed(text::trim(key));
  if (trimmed.empty()) return R::failure(secrets::kEmptyValue);
  // Counted in bytes and after trimming, so blanks around a pasted key do not use up the limit.
  if (trimmed.size() > secrets::kMaxValueBytes) return R::failure(secrets::kValueTooLong);
  if (!is_header_safe(trimmed)) return R::failure(kKeyNotUsable);
  return list_with(provider, trimmed, endpoints, timeout);
}

void ai_key_check(shell::Invoke& call, secrets::Secrets& secrets, const Endpoints& endpoints,
                  std::chrono::milliseconds timeout) {
  auto text = args::get<std::string>(call, "provider");
  if (!text) return call.responder->error(text.error());
  auto candidate = args::get<std::optional<std::string>>(call, "key");
  if (!candidate) return call.responder->error(candidate.error());
  auto p = Provider::parse(text.value());
  if (!p) return call.responder->error(p.error());
  auto responder = call.responder;
  Provider provider = p.value();
  // The key and the endpoints are copied into the task, but secrets is held by reference and has
  // to outlive it, since this function returns before the request is done.
  call.app->runtime().spawn_network(
      [responder, provider, key = std::move(candidate.value()), &secrets, endpoints, timeout] {
        auto checked = key ? candidate_check(provider, *key, endpoints, timeout)
                           : key_check(provider, secrets, endpoints, timeout);
        if (!checked) return responder->error(checked.error());
        responder->json(json(checked->to_json()));
      });
}

void ai_key_check(shell::Invoke& call) {
  ai_key_check(call, secrets::keychain(), Endpoints::fixed(), std::chrono::seconds(15));
}

}  // namespace app_lib::providers
