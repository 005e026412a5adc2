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

struct CompanionWindow {
  const char* label;
  const char* surface;
  double width, height;
  bool focus;
  bool shadow;
  bool accept_first_mouse;
};

constexpr CompanionWindow kOrb{"vessa-orb", "orb", 72, 72, false, false, true};
constexpr CompanionWindow kPopover{"vessa-popover", "popover", 360, 520, true, true, false};

shell::Status build_companion(shell::App& app, const CompanionWindow& w) {
  shell::WindowConfig c;
  c.label = w.label;
  c.url = std::string("index.html?surface=") + w.surface;
  c.title = "Vessa";
  c.size = {w.width, w.height};
  c.create_at_startup = false;
  c.resizable = false;
  c.visible = false;
  c.transparent = true;
  c.decorations = false;
  c.always_on_top = true;
  c.focus = w.focus;
  c.shadow = w.shadow;
  c.accept_first_mouse = w.accept_first_mouse;
  shell::WindowBuilder builder{c, {}, {}, {}};
  // The shell takes file drops from the popover's page; the notch decides what they mean.
  if (c.label == std::string("vessa-popover"))
    builder.on_drag_drop = [&app](const shell::DragDropEvent& e) {
      companion::on_popover_drag(app, e);
    };
  auto built = app.build_window(window::attach_handlers(app, std::move(builder)));
  if (!built) return shell::Status::failure(built.error());
  // Asked for after the build; a desktop without workspaces only makes it fail.
  built.value()->set_visible_on_all_workspaces(true);
  return {};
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
  if (auto s = build_companion(app, kOrb); !s) return s;
  if (auto s = build_companion(app, kPopover); !s) return s;
  if (auto s = build_tray(app); !s) return s;
  register_shortcut(app);
  // The notch panel, then the first placement once the loop runs: the notch, the pill, the
  // orb or nothing, as the settings and the displays say. Neither stops the start.
  notch::install(app);
  notch::apply(app);
  return {};
}

}  // namespace app_lib::setup
