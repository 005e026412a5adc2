#pragma once
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "clipboard.hpp"
#include "context.hpp"
#include "invoke.hpp"
#include "paths.hpp"
#include "plugin.hpp"
#include "resources.hpp"
#include "result.hpp"
#include "runtime.hpp"
#include "tray.hpp"
#include "window.hpp"

namespace shell {

/// The exit code a restart carries.
inline constexpr int kRestartCode = 2147483647;

struct ExitRequest {
  std::optional<int> code;
  bool prevented = false;
  /// Keeps the application running.
  void prevent() { prevented = true; }
};

struct RunEvent {
  enum class Kind { Ready, ExitRequested, Exit };
  Kind kind;
  ExitRequest* exit_request = nullptr;  // set for ExitRequested
};

enum class PageLoad { Started, Finished };

class App;

/// What a platform back end provides to the application facade.
class Platform {
 public:
  virtual ~Platform() = default;
  /// Called once before the plugins are initialised.
  virtual Status init(App& app) = 0;
  /// Runs the event loop until quit() and returns its code.
  virtual int run(App& app) = 0;
  virtual void quit(int code) = 0;
  /// Queues work for the main thread; false when the loop can no longer take it.
  virtual bool post_main(std::function<void()> work) = 0;
  virtual bool on_main_thread() const = 0;
  virtual Result<std::shared_ptr<Window>> create_window(App& app, WindowBuilder builder) = 0;
  virtual Result<std::shared_ptr<TrayIcon>> create_tray(App&, TrayBuilder) {
    return Result<std::shared_ptr<TrayIcon>>::failure("this platform has no tray");
  }
  /// The desktop clipboard, or null where there is none. Main thread only.
  virtual Clipboard* clipboard() { return nullptr; }
};

struct Hooks {
  std::function<void(App&, const std::string& label)> web_content_terminated;
  std::function<bool(Invoke&)> invoke_handler;
  std::function<void(App&, Window&, WindowEvent&)> window_event;
  std::function<void(App&, const std::string& label, PageLoad)> page_load;
  std::function<Status(App&)> setup;
};

/// The running application: windows, events, channels, plugins, the runtime and exit.
class App {
 public:
  App(Context context, std::unique_ptr<Platform> platform, Hooks hooks,
      std::vector<std::unique_ptr<Plugin>> plugins);
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  /// Initialises the platform and the plugins in registration order.
  Status init();
  /// Runs the event loop with the run-event hook; returns the exit code.
  int run(std::function<void(App&, RunEvent&)> on_run_event);

  const Context& context() const { return context_; }
  const Paths& paths() const { return paths_; }
  Runtime& runtime() { return *runtime_; }
  Platform& platform() { return *platform_; }
  /// The registered plugin of that name, or null (the shell's own modules are not among them).
  Plugin* plugin(const std::string& name) const;
  /// The registered plugin of that name and type, or null.
  template <typename T>
  T* plugin_as(const std::string& name) const {
    return dynamic_cast<T*>(plugin(name));
  }
  /// The handles the pages hold (file handles, watches, stores).
  Resources& resources() { return resources_; }

  Result<std::shared_ptr<Window>> build_window(WindowBuilder builder);
  std::shared_ptr<Window> window(const std::string& label) const;
  std::vector<std::string> window_labels() const;

  /// Builds a tray icon with its menu; it lives as long as the application.
  Result<std::shared_ptr<TrayIcon>> build_tray(TrayBuilder builder);
  std::shared_ptr<TrayIcon> tray(const std::string& id) const;

  /// Sends an event to every web view and to the back end's listeners.
  void emit(const std::string& event, const json& payload);
  /// Sends an event to one web view; false when there is no such window.
  bool emit_to(const std::string& label, const std::string& event, const json& payload);
  std::uint64_t listen(const std::string& event, std::function<void(const json&)> handler);
  void unlisten(std::uint64_t id);
  bool send_channel(const std::string& label, std::uint64_t id, const json& message);

  bool post_main(std::function<void()> work) { return platform_->post_main(std::move(work)); }
  bool on_main_thread() const { return platform_->on_main_thread(); }

  /// Asks to exit with the code; the request passes the run-event hook, which may hold it back.
  void exit(int code);
  /// Asks to exit with no particular code (0 unless the hook says otherwise).
  void exit_without_code();
  /// Asks to restart: an exit request with the restart code, then the binary is run again.
  void restart();
  bool restart_requested() const { return restart_requested_.load(); }

  /// True when a call from this window may use the permission.
  bool allowed(const std::string& label, const std::string& permission) const;

  // Entry points for the platform back end.
  void handle_invoke(Invoke call);
  void handle_window_event(Window& window, WindowEvent& event);
  void handle_page_load(const std::string& label, PageLoad event);
  /// Returns false when no hook is installed, so the platform reloads the web view itself.
  bool handle_content_terminated(const std::string& label);
  void handle_window_destroyed(const std::string& label);
  void handle_ready();
  std::string app_origin() const { return context_.scheme + "://localhost"; }

 private:
  void request_exit(std::optional<int> code);
  /// The core module or registered plugin a "plugin:<name>|" call reaches; core names win.
  Plugin* reached(const std::string& name) const;
  void deliver_event(const std::string& event, const json& payload,
                     const std::optional<std::string>& only_label);

  Context context_;
  Paths paths_;
  std::unique_ptr<Platform> platform_;
  Hooks hooks_;
  std::vector<std::unique_ptr<Plugin>> core_;
  std::vector<std::unique_ptr<Plugin>> plugins_;
  Resources resources_;  // after the plugins: handles may refer to them
  std::unique_ptr<Runtime> runtime_;
  std::function<void(App&, RunEvent&)> on_run_event_;

  mutable std::mutex windows_lock_;
  std::map<std::string, std::shared_ptr<Window>> windows_;
  std::map<std::string, std::shared_ptr<TrayIcon>> trays_;

  std::mutex listeners_lock_;
  std::uint64_t next_listener_ = 1;
  std::map<std::uint64_t, std::pair<std::string, std::function<void(const json&)>>> listeners_;

  std::atomic<bool> restart_requested_{false};
  std::map<std::string, std::vector<std::string>> granted_;  // label -> permissions
};

/// Builds the application: plugins in registration order, hooks, then the context.
class Builder {
 public:
  Builder& plugin(std::unique_ptr<Plugin> plugin);
  Builder& on_web_content_terminated(std::function<void(App&, const std::string&)> hook);
  Builder& invoke_handler(std::function<bool(Invoke&)> handler);
  Builder& on_window_event(std::function<void(App&, Window&, WindowEvent&)> handler);
  Builder& on_page_load(std::function<void(App&, const std::string&, PageLoad)> hook);
  Builder& setup(std::function<Status(App&)> hook);
  const std::vector<std::unique_ptr<Plugin>>& plugins() const { return plugins_; }

  /// Builds on a platform back end: the desktop's, or the test platform.
  Result<std::unique_ptr<App>> build(Context context, std::unique_ptr<Platform> platform);

 private:
  std::vector<std::unique_ptr<Plugin>> plugins_;
  Hooks hooks_;
};

/// The desktop platform back end; argv may carry "--automation" to accept a WebDriver session.
std::unique_ptr<Platform> make_desktop_platform(int argc, char** argv);

/// Serialises a value as a script expression.
std::string to_script(const json& value);

}  // namespace shell
