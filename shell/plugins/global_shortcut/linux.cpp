#include <gtk/gtk.h>
#include <keybinder.h>

#include <map>
#include <mutex>

#include "global_shortcut.hpp"

namespace shell::plugins {
namespace {

// Key names as GTK's accelerator parser spells them.
const std::map<std::string, std::string> kGtkKeyNames = {
    {"Space", "space"},    {"Enter", "Return"},        {"Tab", "Tab"},
    {"Escape", "Escape"},  {"Backspace", "BackSpace"}, {"Delete", "Delete"},
    {"Insert", "Insert"},  {"Home", "Home"},           {"End", "End"},
    {"PageUp", "Page_Up"}, {"PageDown", "Page_Down"},  {"Up", "Up"},
    {"Down", "Down"},      {"Left", "Left"},           {"Right", "Right"},
    {"Plus", "plus"},      {"Minus", "minus"},         {"Comma", "comma"},
    {"Period", "period"},  {"Slash", "slash"}};

std::string keystring(const Accelerator& a) {
  std::string out;
  if (a.ctrl) out += "<Control>";
  if (a.alt) out += "<Alt>";
  if (a.shift) out += "<Shift>";
  if (a.super) out += "<Super>";
  auto named = kGtkKeyNames.find(a.key);
  if (named != kGtkKeyNames.end()) return out + named->second;
  if (a.key.size() == 1) return out + static_cast<char>(std::tolower(a.key[0]));
  return out + a.key;
}

void on_key(const char*, void* data) { (*static_cast<std::function<void()>*>(data))(); }

void drop_handler(gpointer data) { delete static_cast<std::function<void()>*>(data); }

class KeybinderShortcuts : public ShortcutBackend {
 public:
  Status grab(const Accelerator& accelerator, std::function<void()> on_press) override {
    GdkDisplay* display = gdk_display_get_default();
    if (!display) return Status::failure("there is no display to register shortcuts on");
    // keybinder keeps one filter on the display for the whole process. Raw matching compares
    // the key and the modifiers as pressed; "cooked" matching would count Shift as used up by
    // the capital letter and never match Ctrl+Shift+O.
    static std::once_flag once;
    std::call_once(once, [] {
      keybinder_init();
      keybinder_set_use_cooked_accelerators(FALSE);
    });
    started_ = true;
    if (!keybinder_supported())
      return Status::failure("this desktop does not support global shortcuts");
    std::string keys = keystring(accelerator);
    auto* handler = new std::function<void()>(std::move(on_press));
    if (!keybinder_bind_full(keys.c_str(), &on_key, handler, &drop_handler)) {
      // keybinder does not take ownership when the grab fails.
      delete handler;
      return Status::failure(accelerator.text() + " is held by another application");
    }
    return {};
  }

  void release(const Accelerator& accelerator) override {
    if (started_) keybinder_unbind_all(keystring(accelerator).c_str());
  }

 private:
  bool started_ = false;
};

}  // namespace

std::unique_ptr<ShortcutBackend> make_desktop_shortcuts() {
  return std::make_unique<KeybinderShortcuts>();
}

}  // namespace shell::plugins
