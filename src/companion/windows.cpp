/*
 * Builds the two companion windows on demand from fixed descriptions. Both accessors go through
 * one function that looks the label up in the app first and builds only when no window has it. A
 * failed build is logged and leaves nothing behind here, so the next request tries again.
 */
#include "companion/windows.hpp"

#include "companion.hpp"
#include "shell/log.hpp"
#include "window.hpp"

namespace app_lib::companion {
namespace {

struct Surface {
  const char* label;
  const char* name;
  double width, height;
  bool focus;
  bool shadow;
  bool accept_first_mouse;
};

constexpr Surface kOrb{kOrbLabel, "orb", kOrbSize, kOrbSize, false, false, true};
constexpr Surface kPopover{kPopoverLabel, "popover", kPopoverWidth, kPopoverHeight,
                           true,          true,      false};

std::shared_ptr<shell::Window> built(shell::App& app, const Surface& s) {
  if (auto w = app.window(s.label)) return w;
  shell::WindowConfig c;
  c.label = s.label;
  c.url = std::string("index.html?surface=") + s.name;
  c.title = "Vessa";
  c.size = {s.width, s.height};
  c.create_at_startup = false;
  c.resizable = false;
  c.visible = false;
  c.transparent = true;
  c.decorations = false;
  c.always_on_top = true;
  c.focus = s.focus;
  c.shadow = s.shadow;
  c.accept_first_mouse = s.accept_first_mouse;
  shell::WindowBuilder builder{c, {}, {}, {}};
  // The shell takes file drops from the popover's page; the notch decides what they mean.
  if (&s == &kPopover)
    builder.on_drag_drop = [&app](const shell::DragDropEvent& e) { on_popover_drag(app, e); };
  auto made = app.build_window(window::attach_handlers(app, std::move(builder)));
  if (!made) {
    shell::log::target("app_lib::companion")
        ->warn("Vessa's {} window could not be made ({})", s.name, made.error());
    return nullptr;
  }
  // Asked for after the build; a desktop without workspaces only makes it fail.
  (void)made.value()->set_visible_on_all_workspaces(true);
  return made.value();
}

}  // namespace

std::shared_ptr<shell::Window> orb_window(shell::App& app) { return built(app, kOrb); }

std::shared_ptr<shell::Window> popover_window(shell::App& app) { return built(app, kPopover); }

}  // namespace app_lib::companion
