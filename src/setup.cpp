#include "setup.hpp"

#include "companion.hpp"
#include "companion/notch/link.hpp"
#include "companion/notch/panel.hpp"
#include "shell/log.hpp"
#include "window.hpp"

namespace app_lib::setup {
namespace {

// Any of these in the data folder means the program ran here before the companion existed.
constexpr const char* kProbeFiles[] = {"vessa.json", "settings.json", "onboarding.json"};

void choose_home(shell::App& app) {
  companion::VessaState state = companion::load_state(app);
  if (state.home) return;
  bool existing = false;
  for (const char* name : kProbeFiles) {
    if (companion::existing_install(app, name)) {
      existing = true;
      break;
    }
  }
  // An existing install keeps the orb it knows and is offered the notch once.
  state.home = existing ? "orb" : "notch";
  state.offer = existing;
  companion::save_state(app, state);
}

shell::Status build_tray(shell::App& app) {
  shell::TrayBuilder tray;
  tray.id = "vessa";
  tray.tooltip = "Vessa";
  tray.menu = {shell::MenuEntry::item("vessa-open", "Open Lumora"), shell::MenuEntry::divider(),
               shell::MenuEntry::item("vessa-quit", "Quit Lumora", "Cmd+Q")};
  tray.show_menu_on_left_click = false;
  if (!app.context().default_icon.rgba.empty()) {
    tray.icon = app.context().default_icon;
    tray.icon_as_template = true;
  }
  tray.on_menu = &companion::on_menu;
  tray.on_tray_event = &companion::on_tray_event;
  auto built = app.build_tray(std::move(tray));
  if (!built) return shell::Status::failure(built.error());
  return {};
}

void register_shortcut(shell::App& app) {
  auto* shortcuts = dynamic_cast<shell::plugins::GlobalShortcut*>(app.plugin("global-shortcut"));
  shell::Status done = shortcuts ? shortcuts->register_shortcut(kShortcut, &companion::on_shortcut)
                                 : shell::Status::failure("the global-shortcut plugin is missing");
  if (!done)
    shell::log::target("app_lib::companion")
        ->warn("{} could not be registered, so Vessa opens from the orb and the menu bar only ({})",
               kShortcut, done.error());
}

}  // namespace

shell::Status setup(shell::App& app) {
  if (auto s = window::build_main(app); !s) return s;
  choose_home(app);
  if (auto s = build_tray(app); !s) return s;
  register_shortcut(app);
  // The notch panel, then the first placement once the loop runs: the notch, the pill, the
  // orb or nothing, as the settings and the displays say. Neither stops the start. The orb's
  // and the popover's windows are made when first shown.
  notch::install(app);
  notch::apply(app);
  return {};
}

}  // namespace app_lib::setup
