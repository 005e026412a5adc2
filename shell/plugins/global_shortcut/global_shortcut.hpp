#pragma once
// Key combinations that reach the application whichever window, of any program, has the focus.
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "shell/accelerator.hpp"
#include "shell/plugin.hpp"

namespace shell::plugins {

struct ShortcutEvent {
  enum class State { Pressed, Released };
  std::string shortcut;  // as it was registered
  State state = State::Pressed;
};

using ShortcutHandler = std::function<void(App&, const ShortcutEvent&)>;

/// What grabs keys for the whole desktop.
class ShortcutBackend {
 public:
  virtual ~ShortcutBackend() = default;
  /// Grabs the key combination; `on_press` runs on the main thread each time it is pressed.
  virtual Status grab(const Accelerator& accelerator, std::function<void()> on_press) = 0;
  virtual void release(const Accelerator& accelerator) = 0;
};

/// The desktop's backend: keybinder on the X display GTK opened.
std::unique_ptr<ShortcutBackend> make_desktop_shortcuts();

/// The global-shortcut plugin. The back end registers its shortcuts with `register_shortcut`;
/// pages reach "register", "unregister", "unregister_all" and "is_registered" where granted.
class GlobalShortcut : public Plugin {
 public:
  explicit GlobalShortcut(std::unique_ptr<ShortcutBackend> backend = nullptr);
  /// Gives the keys back to the desktop.
  ~GlobalShortcut() override;

  std::string name() const override { return "global-shortcut"; }
  Status init(App& app) override;
  const std::vector<Operation>& operations() const override { return table_; }

  /// Registers a shortcut with its handler; main thread only. Fails when the text is not a key
  /// combination, when it is registered already, or when the desktop refuses the grab (another
  /// program holds it).
  Status register_shortcut(const std::string& shortcut, ShortcutHandler handler);
  Status unregister(const std::string& shortcut);
  void unregister_all();
  bool is_registered(const std::string& shortcut) const;

 private:
  struct Entry {
    std::string text;
    Accelerator accelerator;
    ShortcutHandler handler;
  };

  void register_operation(App& app, Invoke& call);
  void unregister_operation(Invoke& call);
  void is_registered_operation(Invoke& call);

  std::vector<Operation> table_;
  App* app_ = nullptr;
  std::unique_ptr<ShortcutBackend> backend_;
  mutable std::mutex lock_;
  std::map<std::string, Entry> registered_;  // by canonical text
};

}  // namespace shell::plugins
