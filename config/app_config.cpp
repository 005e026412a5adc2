#include "app_config.hpp"

#include "capabilities.hpp"
#include "embedded_assets.hpp"

extern "C" const unsigned char lumora_default_icon[];

namespace app_lib::config {

shell::WindowConfig main_window_entry() {
  shell::WindowConfig w;
  w.label = "main";
  w.create_at_startup = false;  // the setup hook builds it
  w.url = "index.html";
  w.title = kProductName;
  w.size = {1440, 900};
  w.min_size = shell::Size{1100, 700};
  w.center = true;
  // GTK draws no overlay title bar, so the desktop's own one shows, with the title in it.
  w.overlay_title_bar = false;
  w.hidden_title = false;
  w.drag_drop_handler = false;  // dropped files reach the page as HTML drop events
  w.resizable = w.maximizable = w.minimizable = w.closable = true;
  w.focus = w.visible = w.decorations = true;
  w.transparent = w.always_on_top = w.visible_on_all_workspaces = false;
  return w;
}

shell::Context generate_context() {
  shell::Context c;
  c.info = {kProductName, kVersion, kIdentifier, "The Lumora developers",
            "A desktop study workspace for university students."};
  c.windows = {main_window_entry()};
  c.security_policy = kSecurityPolicy;
  c.updater.endpoints = {"https://lumora.torvinkestly.com/latest.json"};
  c.updater.pubkey =
      "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgRDEzNjJFMzQyMjE1NDgzQQpSV1E2U0JVaU5DND"
      "IwZXJaWml3TjBMemNTVmVZNDRYNkRUbjJBRkdqN0VqaW54RHlBdzJKVWlXVwo=";
  c.updater.platform_key = kUpdatePlatform;
  c.capabilities = capabilities();
  c.assets = &embedded_assets();
  c.default_icon = {32, 32, std::span<const std::uint8_t>(lumora_default_icon, 32 * 32 * 4)};
  c.scheme = "lumora";
  return c;
}

}  // namespace app_lib::config
