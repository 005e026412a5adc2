#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "context.hpp"
#include "result.hpp"

namespace shell {

class App;

/// One entry of a tray menu: an item with an id and text, or a separator.
struct MenuEntry {
  std::string id;
  std::string text;
  std::string accelerator;  // shown beside the text, in the form "Cmd+Q"
  bool enabled = true;
  bool separator = false;

  static MenuEntry item(std::string id, std::string text, std::string accelerator = {}) {
    return MenuEntry{std::move(id), std::move(text), std::move(accelerator), true, false};
  }
  static MenuEntry divider() { return MenuEntry{{}, {}, {}, true, true}; }
};

/// A click or pointer event on the tray icon, with the icon's rectangle.
struct TrayIconEvent {
  enum class Kind { Click, DoubleClick, Enter, Leave };
  enum class Button { Left, Right, Middle };
  enum class State { Up, Down };
  Kind kind = Kind::Click;
  Button button = Button::Left;
  State state = State::Up;
  double x = 0, y = 0, width = 0, height = 0;
  bool physical = false;  // the rectangle is in physical pixels, else in logical points
};

struct TrayBuilder {
  std::string id;
  std::string tooltip;
  std::vector<MenuEntry> menu;
  std::optional<Icon> icon;
  bool icon_as_template = false;  // tinted by the system where it tints menu-bar icons
  bool show_menu_on_left_click = true;
  std::function<void(App&, const std::string& item_id)> on_menu;
  std::function<void(App&, const TrayIconEvent&)> on_tray_event;
};

/// An icon in the desktop's tray or status area, with its menu.
class TrayIcon {
 public:
  virtual ~TrayIcon() = default;
  virtual const std::string& id() const = 0;
  virtual Status set_tooltip(const std::string& text) = 0;
  virtual Status set_visible(bool visible) = 0;
};

}  // namespace shell
