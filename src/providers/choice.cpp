/*
 * Keeps the chosen provider and the pinned models in ai.json and carries out the commands that
 * change them or the stored keys. Keys live in the keychain and the choice in the file, and
 * current joins the two into the status that each command answers on success. A change to the file
 * goes through update, which holds the lock while it loads, alters and saves the choice. The
 * answer is then read afresh from both stores, so it shows what was really kept.
 */
#include "providers/choice.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "args.hpp"
#include "shell/bounded_json.hpp"
#include "shell/plugins/atomic_file.hpp"
#include "text.hpp"

namespace app_lib::providers {

namespace choice_lock {
// Not recursive: update holds it while running the change, so a change that called update again
// would block on itself.
std::mutex LOCK;
}  // namespace choice_lock

namespace {

constexpr const char* kFile = "ai.json";

std::optional<std::string> read_file(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return text;
}

// The choice a parsed file holds, or nothing when any part of it is not of its type.
std::optional<Choice> decode(const json& value) {
  // A missing "selected" and a null one both mean no selection, and a missing "models" means no
  // pins. A null "models" is not an object and fails the whole file.
  if (!value.is_object()) return std::nullopt;
  Choice choice;
  if (auto it = value.find("selected"); it != value.end() && !it->is_null()) {
    if (!it->is_string()) return std::nullopt;
    auto p = Provider::parse(it->get_ref<const std::string&>());
    if (!p) return std::nullopt;
    choice.selected = p.value();
  }
  if (auto it = value.find("models"); it != value.end()) {
    if (!it->is_object()) return std::nullopt;
    for (const auto& [id, model] : it->items()) {
      auto p = Provider::parse(id);
      // One unknown provider or one model that is not a string rejects the file as a whole, so
      // load_choice gives the empty choice rather than half of it.
      if (!p || !model.is_string()) return std::nullopt;
      choice.models[p.value()] = model.get<std::string>();
    }
  }
  return choice;
}

// One change of the choice under the lock: read, change, write back.
template <typename Change>
shell::Status update(const Env& env, Change change) {
  // Without the lock, a selection and a pin made at the same moment could both load the old file,
  // and the later save would undo the earlier one. As a damaged file loads as empty, the next
  // change replaces it.
  std::lock_guard lock(choice_lock::LOCK);
  Choice choice = load_choice(env.data_dir);
  change(choice);
  return save_choice(env.data_dir, choice);
}

void answer_status(shell::Invoke& call, const Env& env) {
  auto status = current(env);
  if (!status) return call.responder->error(status.error());
  call.responder->json(json(status->to_json()));
}

// Reads the `provider` argument and parses it; false when the call has been answered.
std::optional<Provider> provider_arg(shell::Invoke& call) {
  auto text = args::get<std::string>(call, "provider");
  if (!text) {
    // The call is answered here, so a caller that gets nothing has to return without answering
    // again.
    call.responder->error(text.error());
    return std::nullopt;
  }
  auto p = Provider::parse(text.value());
  if (!p) {
    call.responder->error(p.error());
    return std::nullopt;
  }
  return p.value();
}

}  // namespace

Choice load_choice(const std::filesystem::path& data_dir) {
  // An empty folder would turn the path into plain "ai.json", read from the working directory.
  if (data_dir.empty()) return {};
  auto text = read_file(data_dir / kFile);
  if (!text) return {};
  json parsed = shell::parse_bounded(*text);
  if (parsed.is_discarded()) return {};
  auto choice = decode(parsed);
  if (!choice) return {};
  // A pin of the right type but with a bad id is dropped alone: "my model" goes because of its
  // space, while the selection and the other pins stay.
  std::erase_if(choice->models, [](const auto& entry) { return !is_model_id(entry.second); });
  return *choice;
}

Choice load_choice(const shell::App& app) { return load_choice(app.paths().data_dir); }

std::string choice_text(const Choice& choice) {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  // An empty choice is written as a null "selected" and an empty "models" object, both of which
  // decode accepts. The ordered type keeps "selected" first.
  out["selected"] = choice.selected ? nlohmann::ordered_json(choice.selected->id())
                                    : nlohmann::ordered_json(nullptr);
  out["models"] = nlohmann::ordered_json::object();
  for (const auto& [p, model] : choice.models) out["models"][std::string(p.id())] = model;
  return out.dump(2);
}

shell::Status save_choice(const std::filesystem::path& data_dir, const Choice& choice) {
  if (data_dir.empty()) return shell::Status::failure("No app data folder");
  // Zero means the file was written; any other value is an error number that strerror turns into
  // the message.
  if (int err = shell::plugins::replace_whole(data_dir / kFile, choice_text(choice)))
    return shell::Status::failure(std::strerror(err));
  return {};
}

shell::Status save_choice(const shell::App& app, const Choice& choice) {
  return save_choice(app.paths().data_dir, choice);
}

nlohmann::ordered_json ProvidersStatus::to_json() const {
  using oj = nlohmann::ordered_json;
  // No provider is written as null, so the keys "active" and "selected" are present in every
  // status.
  auto id_or_null = [](const std::optional<Provider>& p) { return p ? oj(p->id()) : oj(nullptr); };
  oj out = oj::object();
  out["active"] = id_or_null(active);
  out["selected"] = id_or_null(selected);
  out["providers"] = oj::array();
  for (const auto& state : providers) {
    oj entry = oj::object();
    entry["id"] = state.id.id();
    entry["hasKey"] = state.hasKey;
    entry["model"] = state.model ? oj(*state.model) : oj(nullptr);
    out["providers"].push_back(std::move(entry));
  }
  return out;
}

Env app_env(const shell::App& app) { return Env{secrets::keychain(), app.paths().data_dir}; }

shell::Result<ProvidersStatus> current(const Env& env) {
  ProvidersStatus status;
  for (Provider p : kProviders) {
    auto key = env.secrets.get(p.account());
    // One failed keychain read fails the whole status; otherwise a provider whose key could not be
    // read would look as if it had none.
    if (!key) return shell::Result<ProvidersStatus>::failure(key.error());
    // Needed for every slot, because a fresh ProviderState names Anthropic whatever its place in
    // the array.
    status.providers[p.index()].id = p;
    status.providers[p.index()].hasKey = key.value().has_value();
  }
  Choice choice = load_choice(env.data_dir);
  status.selected = choice.selected;
  for (const auto& [p, model] : choice.models) status.providers[p.index()].model = model;
  // With OpenAI selected but keyless and Gemini the only provider with a key, active is Gemini
  // while selected stays OpenAI. With no key at all, active stays empty.
  if (choice.selected && status.providers[choice.selected->index()].hasKey) {
    status.active = choice.selected;
  } else {
    for (const auto& state : status.providers)
      if (state.hasKey) {
        status.active = state.id;
        break;
      }
  }
  return status;
}

void ai_providers_status(shell::Invoke& call, const Env& env) { answer_status(call, env); }

void ai_key_set(shell::Invoke& call, const Env& env) {
  auto text = args::get<std::string>(call, "provider");
  if (!text) return call.responder->error(text.error());
  auto key = args::get<std::string>(call, "key");
  if (!key) return call.responder->error(key.error());
  auto p = Provider::parse(text.value());
  if (!p) return call.responder->error(p.error());
  // A line break inside a key would let it write headers of its own.
  if (!is_header_safe(text::trim(key.value()))) return call.responder->error(kKeyNotUsable);
  // The key is stored before the choice is touched, so a keychain failure leaves ai.json as it
  // was. If saving the choice fails afterwards, an error is answered although the key is already
  // stored.
  auto stored = env.secrets.secret_set(p->account(), key.value());
  if (!stored) return call.responder->error(stored.error());
  Provider chosen = p.value();
  auto saved = update(env, [chosen](Choice& choice) {
    // Only the first key selects its provider: with OpenAI selected, storing a Gemini key changes
    // nothing here.
    if (!choice.selected) choice.selected = chosen;
  });
  if (!saved) return call.responder->error(saved.error());
  answer_status(call, env);
}

void ai_key_clear(shell::Invoke& call, const Env& env) {
  auto p = provider_arg(call);
  if (!p) return;
  // The selection and the pin stay in ai.json, so storing a key again brings both back into use;
  // until then current looks for another provider with a key.
  auto removed = env.secrets.secret_delete(p->account());
  if (!removed) return call.responder->error(removed.error());
  answer_status(call, env);
}

void ai_provider_select(shell::Invoke& call, const Env& env) {
  auto p = provider_arg(call);
  if (!p) return;
  Provider chosen = *p;
  // No key is required: the selection is saved anyway and becomes active once the provider has a
  // key.
  auto saved = update(env, [chosen](Choice& choice) { choice.selected = chosen; });
  if (!saved) return call.responder->error(saved.error());
  answer_status(call, env);
}

void ai_model_select(shell::Invoke& call, const Env& env) {
  auto text = args::get<std::string>(call, "provider");
  if (!text) return call.responder->error(text.error());
  auto model = args::get<std::optional<std::string>>(call, "model");
  if (!model) return call.responder->error(model.error());
  auto p = Provider::parse(text.value());
  if (!p) return call.responder->error(p.error());
  // Stays empty when the model is absent or blank, and an empty pin removes the stored one below.
  std::optional<std::string> pin;
  if (model.value()) {
    auto trimmed = text::trim(*model.value());
    if (!trimmed.empty()) {
      if (!is_model_id(trimmed)) return call.responder->error(kNotAModelId);
      pin = std::string(trimmed);
    }
  }
  Provider chosen = p.value();
  // Capturing pin by reference works because update runs the change before it returns.
  auto saved = update(env, [chosen, &pin](Choice& choice) {
    if (pin)
      choice.models[chosen] = *pin;
    else
      choice.models.erase(chosen);
  });
  if (!saved) return call.responder->error(saved.error());
  answer_status(call, env);
}

// The temporary Env lives until the call ends, which is enough because these commands finish their
// work before returning.
void ai_providers_status(shell::Invoke& call) { ai_providers_status(call, app_env(*call.app)); }
void ai_key_set(shell::Invoke& call) { ai_key_set(call, app_env(*call.app)); }
void ai_key_clear(shell::Invoke& call) { ai_key_clear(call, app_env(*call.app)); }
void ai_provider_select(shell::Invoke& call) { ai_provider_select(call, app_env(*call.app)); }
void ai_model_select(shell::Invoke& call) { ai_model_select(call, app_env(*call.app)); }

}  // namespace app_lib::providers
