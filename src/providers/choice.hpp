#pragma once
// The student's provider choice: which provider the assistant uses and the model pinned for
// each, kept in ai.json in the app data folder, and the status every provider command answers.
#include <array>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "providers/provider.hpp"
#include "secrets.hpp"
#include "shell/app.hpp"

namespace app_lib::providers {

/// The content of ai.json.
struct Choice {
  std::optional<Provider> selected;
  /// Ordered by provider order.
  std::map<Provider, std::string> models;

  friend bool operator==(const Choice&, const Choice&) = default;
};

namespace choice_lock {
/// Held by every writer of ai.json from reading the file until it is written back.
extern std::mutex LOCK;
}  // namespace choice_lock

/// ai.json of the folder; anything damaged or unknown reads as the empty choice.
Choice load_choice(const std::filesystem::path& data_dir);
Choice load_choice(const shell::App& app);

/// Writes ai.json whole, pretty-printed; "No app data folder" when there is no folder.
shell::Status save_choice(const std::filesystem::path& data_dir, const Choice& choice);
shell::Status save_choice(const shell::App& app, const Choice& choice);

/// The text of ai.json for a choice.
std::string choice_text(const Choice& choice);

struct ProviderState {
  Provider id = Provider::Anthropic;
  bool hasKey = false;
  std::optional<std::string> model;
};

struct ProvidersStatus {
  /// The selected provider when it has a key, else the first one that has one.
  std::optional<Provider> active;
  std::optional<Provider> selected;
  std::array<ProviderState, 4> providers;

  nlohmann::ordered_json to_json() const;
};

/// What the provider commands work against.
struct Env {
  secrets::Secrets& secrets;
  /// The app data folder; empty when the system gives none.
  std::filesystem::path data_dir;
};

/// The keychain of the process and the app's data folder.
Env app_env(const shell::App& app);

/// Whether each provider has a key, and the choice.
shell::Result<ProvidersStatus> current(const Env& env);

// The commands; each runs at once and answers the providers status. The forms with an Env are
// what the plain ones run.
void ai_providers_status(shell::Invoke& call);
void ai_providers_status(shell::Invoke& call, const Env& env);
void ai_key_set(shell::Invoke& call);
void ai_key_set(shell::Invoke& call, const Env& env);
void ai_key_clear(shell::Invoke& call);
void ai_key_clear(shell::Invoke& call, const Env& env);
void ai_provider_select(shell::Invoke& call);
void ai_provider_select(shell::Invoke& call, const Env& env);
void ai_model_select(shell::Invoke& call);
void ai_model_select(shell::Invoke& call, const Env& env);

}  // namespace app_lib::providers
