#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "assets.hpp"

namespace shell {

struct AppInfo {
  std::string name;        // the product name
  std::string version;     // semantic version text
  std::string identifier;  // reverse-domain bundle identifier; names the data folders
  std::string author;
  std::string description;
};

struct Size {
  double width = 0, height = 0;
};

/// One window's settings; every field the application does not set keeps the shell's default.
struct WindowConfig {
  std::string label;
  std::string url = "index.html";  // a page of the asset table, with an optional query
  std::string title;
  Size size{800, 600};
  std::optional<Size> min_size;
  std::optional<Size> max_size;
  bool create_at_startup = true;
  bool center = false;
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  bool focus = true;
  bool visible = true;
  bool decorations = true;
  bool transparent = false;
  bool always_on_top = false;
  bool visible_on_all_workspaces = false;
  bool skip_taskbar = false;
  bool overlay_title_bar = false;  // the page extends under a transparent title bar
  bool hidden_title = false;
  bool drag_drop_handler = true;    // off: dropped files reach the page as HTML drop events
  bool shadow = true;               // the system's window shadow, where the desktop draws one
  bool accept_first_mouse = false;  // a click on the inactive window also acts at once
};

struct UpdaterConfig {
  std::vector<std::string> endpoints;
  std::string pubkey;  // base64 of a minisign public-key file
  std::string platform_key;
};

/// Permission names a capability grants; a scope is kept as the owning plugin's JSON.
struct Capability {
  std::string identifier;
  std::string description;
  std::vector<std::string> windows;
  std::vector<std::string> permissions;
  json scopes = json::object();  // plugin name -> scope entries
};

struct Icon {
  std::uint32_t width = 0, height = 0;
  std::span<const std::uint8_t> rgba;
};

/// The read-only description of the application that the shell is built from.
struct Context {
  AppInfo info;
  std::vector<WindowConfig> windows;
  std::string security_policy;
  UpdaterConfig updater;
  std::vector<Capability> capabilities;
  const AssetTable* assets = nullptr;
  Icon default_icon;
  std::string scheme = "lumora";  // the app's own origin: <scheme>://localhost/
};

}  // namespace shell
