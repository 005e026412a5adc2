#include "capabilities.hpp"

namespace app_lib::config {

std::vector<shell::Capability> capabilities() {
  shell::Capability companion;
  companion.identifier = "companion-windows";
  companion.description =
      "The orb and the popover may read their own window and screen state and exchange events "
      "with the main window, and nothing that touches files, settings, dialogs, links or updates.";
  companion.windows = {"vessa-orb", "vessa-popover"};
  companion.permissions = {"core:default"};

  shell::Capability main;
  main.identifier = "main-window";
  main.description =
      "The main window may do all that the companion windows may, reach the notes folder and the "
      "application's own folders, use the native open and save panels and the key-value store, "
      "open the listed sites in the default browser, and update the application.";
  main.windows = {"main"};
  main.permissions = {"core:default", "core:window:allow-start-dragging"};
  return {companion, main};
}

}  // namespace app_lib::config
