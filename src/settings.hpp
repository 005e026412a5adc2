#pragma once
// The student's preferences in settings.json (written by the web layer, read here on every use),
// and the Anthropic key check.
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/universities.hpp"
#include "secrets.hpp"
#include "shell/app.hpp"

namespace app_lib::settings {

using shell::json;

/// One read of the settings: every key holds its cleaned stored value or its default.
struct Settings {
  std::optional<std::string> vaultPath;
  std::string vaultInclude;
  std::string canvasBaseUrl;
  std::string quickModel;
  std::string deepModel;
  std::string floatingOrb;
  std::string vessaLook;
  std::string vessaAccent;
  std::string vessaNotify;
  std::string vessaQuietFrom;
  std::string vessaQuietTo;
  std::string vessaCitation;
  std::string vessaHome;
  std::string vessaNoNotch;
  std::string vessaPeek;
  std::string vessaSneak;
  std::string canvasTokenExpires;
  std::string macWidgets;
  std::string recordingAudioDays;

  /// The 19 keys in record order, `vaultPath` first and null when absent.
  nlohmann::ordered_json to_json() const;
};

/// The default university's learning-platform site.
inline constexpr std::string_view kDefaultCanvasBaseUrl = config::kDefaultPlatformUrl;

/// The defaults; an empty Documents folder in the paths means the system reports none.
Settings defaults(const shell::Paths& paths);
Settings defaults(const shell::App& app);

/// settings.json of the data folder laid over the defaults; never fails.
Settings load(const shell::Paths& paths);
Settings load(const shell::App& app);

/// Overlays the cleaned values of a parsed object on the defaults.
Settings from_map(const json& object, Settings defaults);

/// A stored value made usable: strings only, trimmed, one level of matching quotes removed,
/// and nothing when that leaves it empty.
std::optional<std::string> clean(const json& value);

/// The notes folder named by `vaultPath`, as loaded.
std::optional<std::filesystem::path> vault_root(const shell::App& app);

/// True only for exactly "on".
bool is_on(std::string_view value);

/// The `settings_defaults` command.
void settings_defaults(shell::Invoke& call);

// The Anthropic key check.

struct KeyCheck {
  std::vector<std::string> models;
};

/// Where the key check asks, and how long it waits for the whole exchange.
struct ModelListTarget {
  std::string api_base = "https://api.anthropic.com";
  std::chrono::milliseconds timeout = std::chrono::seconds(15);
};

/// The string ids of the elements of the body's `data` array, in order.
std::vector<std::string> model_ids(const json& body);

/// Asks the provider's model list with the key; the models or a short failure code.
shell::Result<KeyCheck> list_models(const std::string& key, const ModelListTarget& target);

/// Reads the stored Anthropic key and lists the models it can use.
shell::Result<KeyCheck> claude_key_check(secrets::Secrets& secrets, const ModelListTarget& target);

/// The `claude_key_check` command.
void claude_key_check(shell::Invoke& call);

}  // namespace app_lib::settings
