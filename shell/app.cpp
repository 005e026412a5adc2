#include "app.hpp"

#include <algorithm>
#include <thread>

#include "args.hpp"
#include "log.hpp"

namespace shell {
namespace {

// The shell's own plugins, reached as "plugin:<name>|<operation>" like any other.
const std::vector<std::string> kCorePlugins = {"app",       "event", "image",   "menu",  "path",
                                               "resources", "tray",  "webview", "window"};

// What "core:default" grants: reading the application, window and screen state, events, paths,
// images, menus and the tray. Nothing here moves, shows, hides, closes or restyles a window.
const std::vector<std::pair<std::string, std::vector<std::string>>> kCoreDefault = {
    {"app",
     {"version", "name", "identifier", "bundle_type", "register_listener", "remove_listener",
      "supports_multiple_windows", "shell_version"}},
    {"event", {"emit", "emit_to", "listen", "unlisten"}},
    {"image", {"new", "from_bytes", "from_path", "rgba", "size"}},
    {"menu",
     {"new",
      "append",
      "prepend",
      "insert",
      "remove",
      "remove_at",
      "items",
      "get",
      "popup",
      "create_default",
      "set_as_app_menu",
      "set_as_window_menu",
      "set_as_windows_menu_for_nsapp",
      "set_as_help_menu_for_nsapp",
      "text",
      "set_text",
      "is_enabled",
      "set_enabled",
      "set_accelerator",
      "is_checked",
      "set_checked",
      "set_icon"}},
    {"path",
     {"resolve_directory", "resolve", "normalize", "join", "dirname", "extname", "basename",
      "is_absolute"}},
    {"resources", {"close"}},
    {"tray",
     {"new", "get_by_id", "remove_by_id", "set_icon", "set_menu", "set_tooltip", "set_title",
      "set_visible", "set_temp_dir_path", "set_icon_as_template", "set_icon_with_as_template",
      "set_show_menu_on_left_click"}},
    {"webview",
     {"get_all_webviews", "webview_position", "webview_size", "internal_toggle_devtools"}},
    {"window", {"get_all_windows",    "scale_factor",
                "inner_position",     "outer_position",
                "inner_size",         "outer_size",
                "is_fullscreen",      "is_minimized",
                "is_maximized",       "is_focused",
                "is_decorated",       "is_resizable",
                "is_maximizable",     "is_minimizable",
                "is_closable",        "is_visible",
                "is_enabled",         "title",
                "current_monitor",    "primary_monitor",
                "monitor_from_point", "available_monitors",
                "cursor_position",    "theme",
                "is_always_on_top",   "activity_name",
                "scene_identifier",   "internal_toggle_maximize"}},
};

std::string core_permission(const std::string& plugin, const std::string& op) {
  return "core:" + plugin + ":allow-" + Plugin::dashed(op);
}

}  // namespace

std::string to_script(const json& value) {
  // ASCII-only output keeps line separators and odd code points out of the script text.
  return value.dump(-1, ' ', true, json::error_handler_t::replace);
}

App::App(Context context, std::unique_ptr<Platform> platform, Hooks hooks,
         std::vector<std::unique_ptr<Plugin>> plugins)
    : context_(std::move(context)),
      paths_(Paths::for_identifier(context_.info.identifier)),
      platform_(std::move(platform)),
      hooks_(std::move(hooks)),
      plugins_(std::move(plugins)) {
  unsigned cores = std::max(2u, std::thread::hardware_concurrency());
  runtime_ = std::make_unique<Runtime>(cores, std::max(4u, cores));
  for (const auto& cap : context_.capabilities) {
    std::vector<std::string> perms;
    for (const auto& p : cap.permissions) {
      if (p == "core:default") {
        for (const auto& [plugin, ops] : kCoreDefault)
          for (const auto& op : ops) perms.push_back(core_permission(plugin, op));
      } else if (p.size() > 8 && p.ends_with(":default")) {
        if (auto* pl = plugin(p.substr(0, p.size() - 8))) {
          auto d = pl->default_permissions();
          perms.insert(perms.end(), d.begin(), d.end());
        }
      } else {
        perms.push_back(p);
      }
    }
    for (const auto& w : cap.windows) {
      auto& list = granted_[w];
      list.insert(list.end(), perms.begin(), perms.end());
    }
  }
}

App::~App() {
  if (runtime_) runtime_->shutdown();
  // Watches deliver from threads of their own: stop them while the windows still exist.
  resources_.close_everything();
}

Status App::init() {
  if (auto s = platform_->init(*this); !s) return s;
  for (auto& p : plugins_) {
    if (auto s = p->init(*this); !s)
      return Status::failure("plugin " + p->name() + " failed to initialise: " + s.error());
  }
  return {};
}

int App::run(std::function<void(App&, RunEvent&)> on_run_event) {
  on_run_event_ = std::move(on_run_event);
  int code = platform_->run(*this);
  RunEvent ev{RunEvent::Kind::Exit};
  if (on_run_event_) on_run_event_(*this, ev);
  return code;
}

void App::handle_ready() {
  RunEvent ev{RunEvent::Kind::Ready};
  if (on_run_event_) on_run_event_(*this, ev);
  if (hooks_.setup) {
    if (auto s = hooks_.setup(*this); !s) {
      log::target("shell")->critical("setup failed: {}", s.error());
      std::fprintf(stderr, "error while running the setup hook: %s\n", s.error().c_str());
      std::_Exit(1);
    }
  }
}

Plugin* App::plugin(const std::string& name) const {
  for (const auto& p : plugins_)
    if (p->name() == name) return p.get();
  return nullptr;
}

Result<std::shared_ptr<Window>> App::build_window(WindowBuilder builder) {
  std::string label = builder.config.label;
  {
    std::lock_guard lock(windows_lock_);
    if (windows_.count(label))
      return Result<std::shared_ptr<Window>>::failure("a window labelled " + label +
                                                      " already exists");
  }
  auto made = platform_->create_window(*this, std::move(builder));
  if (!made) return made;
  std::lock_guard lock(windows_lock_);
  windows_[label] = made.value();
  return made;
}

std::shared_ptr<Window> App::window(const std::string& label) const {
  std::lock_guard lock(windows_lock_);
  auto it = windows_.find(label);
  return it == windows_.end() ? nullptr : it->second;
}

std::vector<std::string> App::window_labels() const {
  std::lock_guard lock(windows_lock_);
  std::vector<std::string> out;
  for (const auto& [label, _] : windows_) out.push_back(label);
  return out;
}

Result<std::shared_ptr<TrayIcon>> App::build_tray(TrayBuilder builder) {
  std::string id = builder.id;
  {
    std::lock_guard lock(windows_lock_);
    if (trays_.count(id))
      return Result<std::shared_ptr<TrayIcon>>::failure("a tray icon with the id " + id +
                                                        " already exists");
  }
  auto made = platform_->create_tray(*this, std::move(builder));
  if (!made) return made;
  std::lock_guard lock(windows_lock_);
  trays_[id] = made.value();
  return made;
}

std::shared_ptr<TrayIcon> App::tray(const std::string& id) const {
  std::lock_guard lock(windows_lock_);
  auto it = trays_.find(id);
  return it == trays_.end() ? nullptr : it->second;
}

void App::handle_window_destroyed(const std::string& label) {
  {
    std::lock_guard lock(windows_lock_);
    windows_.erase(label);
  }
  resources_.close_all(label);
}

void App::deliver_event(const std::string& event, const json& payload,
                        const std::optional<std::string>& only_label) {
  std::string script = "window.__LUMORA_IPC__&&window.__LUMORA_IPC__.event(" + to_script(event) +
                       "," + to_script(payload) + ")";
  auto labels = only_label ? std::vector<std::string>{*only_label} : window_labels();
  for (const auto& l : labels)
    if (auto w = window(l)) w->eval(script);
}

void App::emit(const std::string& event, const json& payload) {
  std::vector<std::function<void(const json&)>> handlers;
  {
    std::lock_guard lock(listeners_lock_);
    for (const auto& [id, entry] : listeners_)
      if (entry.first == event) handlers.push_back(entry.second);
  }
  for (auto& h : handlers) h(payload);
  if (on_main_thread()) {
    deliver_event(event, payload, std::nullopt);
  } else {
    post_main([this, event, payload] { deliver_event(event, payload, std::nullopt); });
  }
}

bool App::emit_to(const std::string& label, const std::string& event, const json& payload) {
  if (!window(label)) return false;
  if (on_main_thread()) {
    deliver_event(event, payload, label);
    return true;
  }
  return post_main([this, label, event, payload] { deliver_event(event, payload, label); });
}

std::uint64_t App::listen(const std::string& event, std::function<void(const json&)> handler) {
  std::lock_guard lock(listeners_lock_);
  auto id = next_listener_++;
  listeners_[id] = {event, std::move(handler)};
  return id;
}

void App::unlisten(std::uint64_t id) {
  std::lock_guard lock(listeners_lock_);
  listeners_.erase(id);
}

bool App::send_channel(const std::string& label, std::uint64_t id, const json& message) {
  std::string script = "window.__LUMORA_IPC__&&window.__LUMORA_IPC__.channel(" +
                       std::to_string(id) + "," + to_script(message) + ")";
  auto deliver = [this, label, script = std::move(script)] {
    if (auto w = window(label)) w->eval(script);
  };
  if (on_main_thread()) {
    deliver();
    return true;
  }
  return post_main(std::move(deliver));
}

void App::exit(int code) {
  if (on_main_thread()) {
    request_exit(code);
    return;
  }
  if (!post_main([this, code] { request_exit(code); })) {
    // The loop is gone: nothing can hold the exit back any more.
    std::_Exit(code);
  }
}

void App::exit_without_code() {
  if (on_main_thread()) return request_exit(std::nullopt);
  if (!post_main([this] { request_exit(std::nullopt); })) std::_Exit(0);
}

void App::restart() {
  restart_requested_ = true;
  exit(kRestartCode);
}

void App::request_exit(std::optional<int> code) {
  ExitRequest request{code};
  RunEvent ev{RunEvent::Kind::ExitRequested, &request};
  if (on_run_event_) on_run_event_(*this, ev);
  // A restart is never held back.
  if (request.prevented && code != kRestartCode) return;
  platform_->quit(code.value_or(0));
}

bool App::allowed(const std::string& label, const std::string& permission) const {
  auto it = granted_.find(label);
  if (it == granted_.end()) return false;
  return std::find(it->second.begin(), it->second.end(), permission) != it->second.end();
}

void App::handle_window_event(Window& window, WindowEvent& event) {
  if (hooks_.window_event) hooks_.window_event(*this, window, event);
}

void App::handle_page_load(const std::string& label, PageLoad event) {
  // A page's handles end with it; the next page starts with none.
  if (event == PageLoad::Started) resources_.close_all(label);
  if (hooks_.page_load) hooks_.page_load(*this, label, event);
}

bool App::handle_content_terminated(const std::string& label) {
  if (!hooks_.web_content_terminated) return false;
  hooks_.web_content_terminated(*this, label);
  return true;
}

void App::handle_invoke(Invoke call) {
  call.app = this;
  // Refused at the channel, before any plugin, scope or command can read the text.
  if (auto refused = args::nul_refusal(call)) {
    call.responder->error(*refused);
    return;
  }
  const std::string& name = call.command;
  if (name.rfind("plugin:", 0) == 0) {
    auto bar = name.find('|');
    if (bar == std::string::npos) {
      call.responder->error("Command " + name + " not found");
      return;
    }
    std::string plugin_name = name.substr(7, bar - 7);
    std::string op = name.substr(bar + 1);
    bool core =
        std::find(kCorePlugins.begin(), kCorePlugins.end(), plugin_name) != kCorePlugins.end();
    Plugin* p = core ? nullptr : plugin(plugin_name);
    if (!core && !p) {
      call.responder->error("plugin " + plugin_name + " not found");
      return;
    }
    std::string permission = core ? core_permission(plugin_name, op) : p->permission_for(op);
    if (!allowed(call.label, permission)) {
      call.responder->error(plugin_name + "." + op +
                            " not allowed. Permissions associated with "
                            "this command: " +
                            permission);
      return;
    }
    bool handled = core ? handle_core(plugin_name, op, call) : p->handle(*this, op, call);
    if (!handled) call.responder->error("Command " + name + " not found");
    return;
  }
  bool handled = hooks_.invoke_handler && hooks_.invoke_handler(call);
  if (!handled) call.responder->error("Command " + name + " not found");
}

bool App::handle_core(const std::string& plugin, const std::string& op, Invoke& call) {
  const json args = args::arguments(call);
  auto& r = *call.responder;
  auto maybe = [&](const char* key) { return args::maybe_text(call, args, key); };
  if (plugin == "app") {
    if (op == "version") return r.json(context_.info.version), true;
    if (op == "name") return r.json(context_.info.name), true;
    if (op == "identifier") return r.json(context_.info.identifier), true;
    return false;
  }
  if (plugin == "resources") {
    if (op != "close") return false;
    if (!args.contains("rid") || !args["rid"].is_number_integer() ||
        args["rid"].get<double>() < 0) {
      r.error("invalid args `rid` for command `close`: expected a resource id");
      return true;
    }
    if (!resources_.close(call.label, args["rid"].get<std::uint64_t>()))
      return r.error("resource not found"), true;
    return r.null(), true;
  }
  if (plugin == "path") {
    if (op != "resolve_directory") return false;
    // The named folders the page may address; the names the file-system plugin uses.
    auto directory = maybe("directory");
    if (!directory) return r.error(directory.error()), true;
    std::string dir = directory.value().value_or("");
    const std::map<std::string, const std::filesystem::path*> named = {
        {"AppData", &paths_.data_dir},
        {"AppConfig", &paths_.config_dir},
        {"AppCache", &paths_.cache_dir},
        {"Document", &paths_.document_dir},
        {"Home", &paths_.home_dir}};
    auto it = named.find(dir);
    if (it == named.end()) return r.error("unknown folder " + dir), true;
    return r.json(it->second->string()), true;
  }
  if (plugin != "window" && plugin != "event") return false;
  if (plugin == "event") {
    if (op == "listen" || op == "unlisten") return r.null(), true;
    auto event_name = maybe("event");
    if (!event_name || !event_name.value()) {
      r.error("invalid args `event` for command `" + op + "`: expected a string");
      return true;
    }
    std::string event = *event_name.value();
    json payload = args.value("payload", json(nullptr));
    if (op == "emit") {
      emit(event, payload);
      return r.null(), true;
    }
    if (op == "emit_to") {
      auto target = maybe("target");
      if (!target) return r.error(target.error()), true;
      emit_to(target.value().value_or(""), event, payload);
      return r.null(), true;
    }
    return false;
  }
  // window: operate on the named window, or the caller's own.
  auto named = maybe("label");
  if (!named) return r.error(named.error()), true;
  auto w = window(named.value().value_or(call.label));
  if (!w) {
    r.error("window not found");
    return true;
  }
  auto status_answer = [&](const Status& s) {
    if (s)
      r.null();
    else
      r.error(s.error());
  };
  if (op == "show") return status_answer(w->show()), true;
  if (op == "hide") return status_answer(w->hide()), true;
  if (op == "set_focus") return status_answer(w->set_focus()), true;
  if (op == "start_dragging") return status_answer(w->start_dragging()), true;
  if (op == "is_visible") return r.json(w->is_visible()), true;
  if (op == "is_focused") return r.json(w->is_focused()), true;
  if (op == "is_fullscreen") return r.json(w->is_fullscreen()), true;
  if (op == "title") return r.json(w->title()), true;
  if (op == "inner_size") {
    auto s = w->inner_size();
    if (!s) return r.error(s.error()), true;
    return r.json({{"width", s->width}, {"height", s->height}}), true;
  }
  if (op == "outer_position") {
    auto p = w->outer_position();
    if (!p) return r.error(p.error()), true;
    return r.json({{"x", p->x}, {"y", p->y}}), true;
  }
  if (op == "scale_factor") {
    auto s = w->scale_factor();
    if (!s) return r.error(s.error()), true;
    return r.json(s.value()), true;
  }
  return false;
}

Builder& Builder::plugin(std::unique_ptr<Plugin> plugin) {
  plugins_.push_back(std::move(plugin));
  return *this;
}
Builder& Builder::on_web_content_terminated(std::function<void(App&, const std::string&)> hook) {
  hooks_.web_content_terminated = std::move(hook);
  return *this;
}
Builder& Builder::invoke_handler(std::function<bool(Invoke&)> handler) {
  hooks_.invoke_handler = std::move(handler);
  return *this;
}
Builder& Builder::on_window_event(std::function<void(App&, Window&, WindowEvent&)> handler) {
  hooks_.window_event = std::move(handler);
  return *this;
}
Builder& Builder::on_page_load(std::function<void(App&, const std::string&, PageLoad)> hook) {
  hooks_.page_load = std::move(hook);
  return *this;
}
Builder& Builder::setup(std::function<Status(App&)> hook) {
  hooks_.setup = std::move(hook);
  return *this;
}

Result<std::unique_ptr<App>> Builder::build(Context context, std::unique_ptr<Platform> platform) {
  if (!platform) return Result<std::unique_ptr<App>>::failure("no platform back end");
  auto app = std::make_unique<App>(std::move(context), std::move(platform), std::move(hooks_),
                                   std::move(plugins_));
  if (auto s = app->init(); !s) return Result<std::unique_ptr<App>>::failure(s.error());
  return app;
}

}  // namespace shell
