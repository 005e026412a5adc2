/*
 * Runs the application around a platform back end: it keeps windows, trays and listeners, carries
 * events to the pages and answers their calls. `Builder` collects plugins and hooks, and `build`
 * constructs and initialises the `App`; `run` then enters the loop, during which the back end
 * calls the `handle_` methods. Plugin calls enter at `handle_invoke`, pass a NUL check and a
 * permission check, and run at once or on the runtime. Scripts and exit requests are posted to the
 * main thread when raised elsewhere. One mutex guards windows and trays, another the listeners.
 */
#include "app.hpp"

#include <algorithm>
#include <thread>

#include "args.hpp"
#include "core/core.hpp"
#include "log.hpp"

namespace shell {

// Ill-formed UTF-8 becomes U+FFFD; with the default error handler `dump` would throw instead.
std::string to_script(const json& value) {
  // ASCII-only output keeps line separators and odd code points out of the script text.
  return value.dump(-1, ' ', true, json::error_handler_t::replace);
}

// `paths_` reads the member `context_`, not the moved-from parameter, which works because
// `context_` is declared first. The platform and plugins are only stored here; `init` starts them.
App::App(Context context, std::unique_ptr<Platform> platform, Hooks hooks,
         std::vector<std::unique_ptr<Plugin>> plugins)
    : context_(std::move(context)),
      paths_(Paths::for_identifier(context_.info.identifier)),
      platform_(std::move(platform)),
      hooks_(std::move(hooks)),
      core_(core::modules()),
      plugins_(std::move(plugins)) {
  // `hardware_concurrency` may return 0 when the count is unknown; the pools then get 2, 4 and 32
  // threads. Eight cores give 8, 8 and 32, and 24 cores give 24, 24 and 48.
  unsigned cores = std::max(2u, std::thread::hardware_concurrency());
  // Network threads mostly wait on sockets, so there are more of them: enough for every fetch
  // the limiters let through at once.
  runtime_ = std::make_unique<Runtime>(cores, std::max(4u, cores), std::max(32u, 2 * cores));
  // Flattens the capabilities into plain permission names per window, so that `allowed` needs just
  // an exact comparison. The ":default" names are replaced by the defaults of the modules or
  // plugin they stand for, which is why the plugins must be in place by now.
  for (const auto& cap : context_.capabilities) {
    std::vector<std::string> perms;
    for (const auto& p : cap.permissions) {
      if (p == "core:default") {
        for (const auto& module : core_) {
          auto d = module->default_permissions();
          perms.insert(perms.end(), d.begin(), d.end());
        }
      } else if (p.size() > 8 && p.ends_with(":default")) {
        // 8 is the length of ":default", so "store:default" looks up the plugin "store". The
        // defaults of a plugin that is not registered add nothing.
        if (auto* pl = plugin(p.substr(0, p.size() - 8))) {
          auto d = pl->default_permissions();
          perms.insert(perms.end(), d.begin(), d.end());
        }
      } else {
        perms.push_back(p);
      }
    }
    // A window named in several capabilities gets the permissions of them all. The name is used as
    // a literal key, so it must equal the window's label.
    for (const auto& w : cap.windows) {
      auto& list = granted_[w];
      list.insert(list.end(), perms.begin(), perms.end());
    }
  }
}

App::~App() {
  // The runtime goes first because work handed to it captures this object and may use its members.
  if (runtime_) runtime_->shutdown();
  // Watches deliver from threads of their own: stop them while the windows still exist.
  resources_.close_everything();
}

// The first failure ends the sequence, so later plugins are not initialised.
Status App::init() {
  if (auto s = platform_->init(*this); !s) return s;
  for (auto& p : plugins_) {
    if (auto s = p->init(*this); !s)
      return Status::failure("plugin " + p->name() + " failed to initialise: " + s.error());
  }
  return {};
}

int App::run(std::function<void(App&, RunEvent&)> on_run_event) {
  // Stored before the loop starts, because `handle_ready` and `request_exit` call it from inside
  // the loop.
  on_run_event_ = std::move(on_run_event);
  int code = platform_->run(*this);
  RunEvent ev{RunEvent::Kind::Exit};
  if (on_run_event_) on_run_event_(*this, ev);
  return code;
}

// The run-event hook sees Ready before the setup hook runs. A failed setup ends the process with
// code 1 through `_Exit`, so no destructors run and `run` does not return.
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

Plugin* App::reached(const std::string& name) const {
  for (const auto& p : core_)
    if (p->name() == name) return p.get();
  return plugin(name);
}

// The lock is dropped while the platform creates the window: the mutex is not recursive, so a back
// end that called `window` or `window_labels` from there would deadlock. The label is copied first
// because the builder is moved away.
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

// The shared pointer keeps the window object alive for the caller even if it is erased from the
// map meanwhile.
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

// Follows the same steps as `build_window`, under the same mutex, but with ids of its own: a tray
// and a window may share a name.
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
  // Closed outside the lock, so closing a handle may look up windows without deadlock.
  resources_.close_all(label);
}

void App::deliver_event(const std::string& event, const json& payload,
                        const std::optional<std::string>& only_label) {
  // The `&&` guard makes the script do nothing in a page where the bridge object is not defined.
  std::string script = "window.__LUMORA_IPC__&&window.__LUMORA_IPC__.event(" + to_script(event) +
                       "," + to_script(payload) + ")";
  auto labels = only_label ? std::vector<std::string>{*only_label} : window_labels();
  // Each label is looked up again, as its window may have gone since the labels were copied or the
  // delivery was queued.
  for (const auto& l : labels)
    if (auto w = window(l)) w->eval(script);
}

// Listeners run first, on the calling thread; the pages are reached on the main thread. The
// handlers are copied out under the lock and called without it, so a handler may itself call
// `listen` or `unlisten`. One removed during an emit can therefore still be called by that emit.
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
    // The event and payload are captured by value because the caller's references may be gone when
    // the loop runs this.
    post_main([this, event, payload] { deliver_event(event, payload, std::nullopt); });
  }
}

// True means the event was evaluated or queued, not that the page received it: the window may
// close before the queued delivery runs.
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

// The script is built on the calling thread, so the main thread only has to evaluate it. Unlike
// `emit_to`, a missing window is not reported: the message is dropped when the delivery finds
// none.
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
  // Set before the request, because on the main thread `exit` can reach the platform's `quit`
  // before it returns.
  restart_requested_ = true;
  exit(kRestartCode);
}

// Must run on the main thread; the callers post it there. The request lives in this stack frame,
// so the hook may change it during the call but must not keep the pointer.
void App::request_exit(std::optional<int> code) {
  ExitRequest request{code};
  RunEvent ev{RunEvent::Kind::ExitRequested, &request};
  if (on_run_event_) on_run_event_(*this, ev);
  // A restart is never held back.
  if (request.prevented && code != kRestartCode) return;
  platform_->quit(code.value_or(0));
}

// A label named in no capability has no permissions at all.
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

// Answers a page's call. Each early return here has already sent an error through the responder;
// otherwise answering is left to the operation or handler that takes the call.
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
    // 7 is the length of "plugin:". For "plugin:fs|read" the bar is at 9, which gives the plugin
    // "fs" and the operation "read".
    std::string plugin_name = name.substr(7, bar - 7);
    std::string op = name.substr(bar + 1);
    Plugin* p = reached(plugin_name);
    if (!p) {
      call.responder->error("plugin " + plugin_name + " not found");
      return;
    }
    // Checked before the operation is looked up, so a window without the permission gets this
    // refusal even for an operation that does not exist.
    std::string permission = p->permission_for(op);
    if (!allowed(call.label, permission)) {
      call.responder->error(plugin_name + "." + op +
                            " not allowed. Permissions associated with "
                            "this command: " +
                            permission);
      return;
    }
    const Operation* row = p->operation(op);
    if (!row || !row->body) {
      call.responder->error("Command " + name + " not found");
      return;
    }
    // Runs on the calling thread before this method returns, so a slow body would hold up the back
    // end.
    if (row->runs == Runs::AtOnce) {
      row->body(*this, call);
      return;
    }
    // The work outlives this call, so the shared pointer keeps the invocation alive until the body
    // has run. `call`, and `name` which refers into it, must not be used after the move. `row`
    // stays a plain pointer, so the plugin must keep its operations in place.
    auto owned = std::make_shared<Invoke>(std::move(call));
    auto work = [this, row, owned] { row->body(*this, *owned); };
    if (row->runs == Runs::NetworkTask)
      runtime_->spawn_network(std::move(work));
    else
      runtime_->spawn_blocking(std::move(work));
    return;
  }
  // Other names go to the application's own handler. It returns false for a command it does not
  // know; if it returns true, it must see to the answer itself.
  bool handled = hooks_.invoke_handler && hooks_.invoke_handler(call);
  if (!handled) call.responder->error("Command " + name + " not found");
}

// Plugins add up, in the order that `init` later follows, whereas setting a hook twice keeps the
// last one.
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

// Plugins and hooks are moved into the application, so a builder serves for one build. With a null
// platform it returns before the move and the builder keeps its contents.
Result<std::unique_ptr<App>> Builder::build(Context context, std::unique_ptr<Platform> platform) {
  if (!platform) return Result<std::unique_ptr<App>>::failure("no platform back end");
  auto app = std::make_unique<App>(std::move(context), std::move(platform), std::move(hooks_),
                                   std::move(plugins_));
  if (auto s = app->init(); !s) return Result<std::unique_ptr<App>>::failure(s.error());
  return app;
}

}  // namespace shell
