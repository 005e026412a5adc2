/*
 * Carries the notch's requests out to the application: window operations go to the companion's
 * helpers, and news for the web layer is emitted as events to the popover or the main window.
 * Filing a dropped file is the slow path, so it runs on its own thread and its outcome is posted
 * back to the main thread, where the report callback receives it. The application object is held
 * by reference throughout and must outlive both the host and any filing still running.
 */
#include "companion/notch/host.hpp"

#include <thread>

#include "companion.hpp"
#include "companion/windows.hpp"
#include "office/confine.hpp"
#include "shell/log.hpp"

namespace app_lib::notch {
namespace {

class AppHost : public Host {
 public:
  AppHost(shell::App& app, std::function<void(std::string, bool)> report)
      : app_(app), report_(std::move(report)) {}

  NotchPrefs prefs() override { return read_prefs(app_); }
  void set_orb(bool on) override { companion::apply_orb_enabled(app_, on); }
  std::shared_ptr<shell::Window> popover() override { return companion::popover_window(app_); }
  void show_popover() override {
    if (auto p = popover()) {
      (void)p->show();
      (void)p->set_focus();
    }
  }
  void hide_popover() override {
    if (auto p = app_.window(companion::kPopoverLabel)) (void)p->hide();
  }
  void dock(bool docked) override { app_.emit_to("vessa-popover", "vessa://dock", docked); }
  void dropped(const Held& held) override {
    app_.emit_to("vessa-popover", "vessa://dropped", held.to_json());
  }
  void intent(const json& intent) override { app_.emit_to("main", "vessa://intent", intent); }
  void show_main() override { companion::show_main(app_); }
  void file(const std::filesystem::path& path, const std::optional<std::string>& unit) override {
    // The thread captures these locals instead of `this`, so the host may be destroyed while a
    // copy is still going on.
    shell::App& app = app_;
    auto report = report_;
    // Starting a thread throws std::system_error when the system has none to give; caught here, it
    // ends as a log line instead of unwinding into the caller.
    try {
      std::thread([&app, report, path, unit] {
        auto [text, bad] = file_dropped(app, path, unit);
        app.post_main([report, text = std::move(text), bad] { report(text, bad); });
      }).detach();
    } catch (const std::system_error& e) {
      shell::log::target("app_lib::notch::mac")
          ->warn("a dropped file was not filed ({})", e.what());
    }
  }
  void popover_under(double x, double y, double width, double height) override {
    auto p = popover();
    if (!p) return;
    // Acts as a toggle: a request while the popover is showing hides it and does not move it.
    if (p->is_visible()) {
      (void)p->hide();
      return;
    }
    // The place is worked out and set before the window is shown, so it does not first appear at
    // its old position.
    companion::Point at = companion::anchor(companion::work_area(*p), {x, y, width, height});
    (void)p->set_position(at.x, at.y);
    (void)p->show();
    (void)p->set_focus();
  }
  void home_changed() override { app_.emit_to("main", "vessa://home", status(app_).to_json()); }
  void said(const std::string& text, bool bad) override {
    app_.emit_to("vessa-popover", "vessa://said", json{{"text", text}, {"bad", bad}});
  }

 private:
  shell::App& app_;
  std::function<void(std::string, bool)> report_;
};

}  // namespace

std::pair<std::string, bool> file_dropped(shell::App& app, const std::filesystem::path& path,
                                          const std::optional<std::string>& unit) {
  // The folder the student chose, not whatever path a page wrote into the settings.
  auto root = office::notes_root(app);
  if (!root) return {kNoNotesFolder, true};
  // The whole copy happens inside this call, so a caller on the main thread would freeze the
  // interface for its length.
  auto filed = file_into(*root, unit, path);
  if (!filed) return {filed.error(), true};
  // With no unit given, a file "a.pdf" can answer "Filed in Inbox/a.pdf"; the false marks it as a
  // success.
  return {"Filed in " + filed.value(), false};
}

std::unique_ptr<Host> app_host(shell::App& app,
                               std::function<void(std::string text, bool bad)> report) {
  return std::make_unique<AppHost>(app, std::move(report));
}

}  // namespace app_lib::notch
