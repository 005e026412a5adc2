#pragma once
// A platform without a display, for driving the dispatcher and commands in tests.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "../app.hpp"

namespace shell::testing {

class FakeWindow : public Window {
 public:
  explicit FakeWindow(WindowConfig config) : config_(std::move(config)) {
    visible = config_.visible;
    title_text = config_.title;
    size = config_.size;
  }
  const std::string& label() const override { return config_.label; }
  Result<PhysicalPosition> outer_position() const override;
  Result<double> scale_factor() const override;
  Status set_position(double x, double y) override;
  Result<Size> inner_size() const override { return size; }
  Status set_size(double w, double h) override {
    size = {w, h};
    return {};
  }
  Status set_min_size(std::optional<Size>) override { return {}; }
  Status center() override {
    centred = true;
    return {};
  }
  Status show() override {
    calls.push_back("show");
    visible = true;
    return {};
  }
  Status hide() override {
    calls.push_back("hide");
    visible = false;
    return {};
  }
  Status set_focus() override {
    calls.push_back("focus");
    visible = focused = true;
    return {};
  }
  Status unminimize() override {
    calls.push_back("unminimize");
    minimized = false;
    return {};
  }
  bool is_visible() const override { return visible; }
  bool is_focused() const override { return focused; }
  bool is_fullscreen() const override { return fullscreen; }
  Status set_always_on_top(bool on) override {
    always_on_top = on;
    return {};
  }
  Status set_decorations(bool on) override {
    decorations = on;
    return {};
  }
  Status set_visible_on_all_workspaces(bool on) override;
  std::optional<Monitor> current_monitor() const override { return monitor; }
  std::optional<Monitor> primary_monitor() const override { return primary; }
  std::vector<Monitor> available_monitors() const override { return monitors; }
  Status set_title(const std::string& t) override {
    title_text = t;
    return {};
  }
  std::string title() const override { return title_text; }
  Status start_dragging() override { return {}; }
  std::string url() const override { return current_url; }
  Status close() override {
    closed = true;
    return {};
  }
  Status reload() override {
    ++reloads;
    return {};
  }
  Status eval(std::string script) override;
  std::vector<std::string> scripts() const;

  const WindowConfig& config() const { return config_; }

  // What a test sets or reads.
  std::optional<PhysicalPosition> position = PhysicalPosition{0, 0};
  std::optional<double> scale = 1.0;
  bool fail_set_position = false;
  std::optional<std::pair<double, double>> last_logical_position;
  bool visible = false, focused = false, always_on_top = false, decorations = true;
  bool centred = false, closed = false, minimized = false, fullscreen = false;
  bool on_all_workspaces = false;
  bool fail_all_workspaces = false;
  std::optional<Monitor> monitor, primary;
  std::vector<Monitor> monitors;
  /// Every call that changed the window, in order ("show", "hide", "focus", "move x,y" ...).
  std::vector<std::string> calls;
  int reloads = 0;
  Size size;
  std::string title_text;
  std::string current_url;

 private:
  WindowConfig config_;
  mutable std::mutex lock_;
  std::vector<std::string> scripts_;
};

/// A tray icon that records what it was built with; a test clicks it or picks a menu item.
class FakeTray : public TrayIcon {
 public:
  FakeTray(App& app, TrayBuilder builder) : app_(app), builder(std::move(builder)) {}
  const std::string& id() const override { return builder.id; }
  Status set_tooltip(const std::string& text) override {
    builder.tooltip = text;
    return {};
  }
  Status set_visible(bool on) override {
    visible = on;
    return {};
  }
  void choose(const std::string& item_id) {
    if (builder.on_menu) builder.on_menu(app_, item_id);
  }
  void send(const TrayIconEvent& event) {
    if (builder.on_tray_event) builder.on_tray_event(app_, event);
  }

 private:
  App& app_;

 public:
  TrayBuilder builder;
  bool visible = true;
};

/// A clipboard a test fills and reads; `copy` stands for another program copying text.
class FakeClipboard : public Clipboard {
 public:
  void read_text(std::function<void(Text)> done) override;
  bool set_text(const std::string& text) override;
  /// Another program put this text (or, with nothing, something that is not text) there.
  void copy(std::optional<std::string> text);
  std::optional<std::string> text() const;

  bool refuse_writes = false;
  int reads = 0;

 private:
  mutable std::mutex lock_;
  std::optional<std::string> text_;
  bool ours_ = false;
};

class TestPlatform : public Platform {
 public:
  Status init(App&) override {
    main_ = std::this_thread::get_id();
    return {};
  }
  int run(App& app) override;
  void quit(int code) override;
  bool post_main(std::function<void()> work) override;
  bool on_main_thread() const override { return std::this_thread::get_id() == main_; }
  Result<std::shared_ptr<Window>> create_window(App& app, WindowBuilder builder) override;
  Result<std::shared_ptr<TrayIcon>> create_tray(App& app, TrayBuilder builder) override;
  Clipboard* clipboard() override { return has_clipboard ? &fake_clipboard : nullptr; }

  /// Runs what was posted to the main thread, until nothing is left.
  void drain();
  /// Runs posted work until the predicate holds or the time is up.
  bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds limit);

  std::vector<int> quits;
  std::vector<WindowBuilder> built;
  std::vector<std::shared_ptr<FakeTray>> trays;
  /// Window labels whose building fails, and whether building a tray fails.
  std::vector<std::string> fail_windows;
  bool fail_tray = false;
  /// Applied to each window as it is built, before the application sees it.
  std::function<void(FakeWindow&)> prepare_window;
  bool closed = false;
  FakeClipboard fake_clipboard;
  bool has_clipboard = true;

 private:
  std::thread::id main_ = std::this_thread::get_id();
  std::mutex lock_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> queue_;
};

/// A call and its answer, driven through the application as a web view would.
struct CallResult {
  bool answered = false;
  Answer answer;
  bool is_error() const { return answered && answer.kind == Answer::Kind::Error; }
  const std::string& error() const { return answer.error; }
  const json& value() const { return answer.value; }
};

/// Calls a command and pumps the main queue until it answers (or the limit passes).
CallResult call(App& app, TestPlatform& platform, const std::string& command, Payload args,
                const std::string& label = "main",
                std::chrono::milliseconds limit = std::chrono::seconds(10));

/// The same for a call prepared by the test (headers, a byte payload); its responder is set here.
CallResult call(App& app, TestPlatform& platform, Invoke invoke,
                std::chrono::milliseconds limit = std::chrono::seconds(10));

/// Builds an application on a test platform from a context.
struct TestApp {
  std::unique_ptr<App> app;
  TestPlatform* platform = nullptr;
};
TestApp make_test_app(Builder builder, Context context);

}  // namespace shell::testing
