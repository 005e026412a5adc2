/*
 * Keeps a registry of global shortcuts in step with the keys grabbed by a backend, and offers it
 * both to native code and to pages through the operation table. Entries are keyed by the parsed
 * accelerator's text, so spellings that parse to the same text share one entry. init must run
 * before anything is registered. The mutex guards only the registry: it is let go before the
 * backend or a handler is called, so a handler may itself register or unregister shortcuts.
 */
#include "global_shortcut.hpp"

#include "shell/app.hpp"

namespace shell::plugins {
namespace {

// The result refers either into the call's payload or to a static empty object, so it must not be
// used after the call is gone.
const json& object_payload(const Invoke& call) {
  static const json empty = json::object();
  if (auto* j = std::get_if<json>(&call.payload); j && j->is_object()) return *j;
  return empty;
}

// Accepts one string or an array of them. A missing key gives an empty list, and array items that
// are not strings are skipped.
std::vector<std::string> strings_of(const json& args, const char* key) {
  std::vector<std::string> out;
  if (!args.contains(key)) return out;
  const json& v = args[key];
  if (v.is_string()) out.push_back(v.get<std::string>());
  if (v.is_array())
    for (const auto& s : v)
      if (s.is_string()) out.push_back(s.get<std::string>());
  return out;
}

}  // namespace

GlobalShortcut::GlobalShortcut(std::unique_ptr<ShortcutBackend> backend)
    : backend_(std::move(backend)) {
  // Grabs and releases happen on the main thread, where the calls arrive.
  table_ = {
      {"register", Runs::AtOnce, [this](App& app, Invoke& call) { register_operation(app, call); }},
      {"unregister", Runs::AtOnce, [this](App&, Invoke& call) { unregister_operation(call); }},
      {"unregister_all", Runs::AtOnce,
       [this](App&, Invoke& call) { unregister_all(), call.responder->null(); }},
      {"is_registered", Runs::AtOnce,
       [this](App&, Invoke& call) { is_registered_operation(call); }},
  };
}

GlobalShortcut::~GlobalShortcut() {
  // Without an injected backend there is none until init, and then nothing can have been
  // registered either.
  if (backend_) unregister_all();
}

Status GlobalShortcut::init(App& app) {
  app_ = &app;
  if (!backend_) backend_ = make_desktop_shortcuts();
  return {};
}

Status GlobalShortcut::register_shortcut(const std::string& shortcut, ShortcutHandler handler) {
  if (!app_) return Status::failure("the global-shortcut plugin is not initialised");
  if (!app_->on_main_thread())
    return Status::failure("shortcuts are registered on the main thread");
  auto parsed = Accelerator::parse(shortcut);
  if (!parsed) return Status::failure(parsed.error());
  std::string key = parsed->text();
  {
    std::lock_guard lock(lock_);
    if (registered_.count(key)) return Status::failure(shortcut + " is already registered");
  }
  App* app = app_;
  // The callback holds the key, not the handler, and looks the entry up at each press. A press
  // that arrives after the entry was removed therefore does nothing.
  auto on_press = [this, app, key] {
    ShortcutHandler h;
    std::string text;
    {
      std::lock_guard lock(lock_);
      auto it = registered_.find(key);
      if (it == registered_.end()) return;
      // Copied under the lock and called after it, because std::mutex is not recursive and the
      // handler may call back into this class.
      h = it->second.handler;
      text = it->second.text;
    }
    if (h) h(*app, ShortcutEvent{text, ShortcutEvent::State::Pressed});
  };
  // The entry is stored only once the grab succeeds, so a refused grab leaves the registry as it
  // was.
  if (auto s = backend_->grab(parsed.value(), on_press); !s) return s;
  std::lock_guard lock(lock_);
  registered_[key] = Entry{shortcut, parsed.value(), std::move(handler)};
  return {};
}

Status GlobalShortcut::unregister(const std::string& shortcut) {
  auto parsed = Accelerator::parse(shortcut);
  if (!parsed) return Status::failure(parsed.error());
  std::optional<Accelerator> found;
  {
    std::lock_guard lock(lock_);
    auto it = registered_.find(parsed->text());
    if (it == registered_.end()) return Status::failure(shortcut + " is not registered");
    found = it->second.accelerator;
    // Erased before the key is released, so a press in between finds no entry.
    registered_.erase(it);
  }
  backend_->release(*found);
  return {};
}

void GlobalShortcut::unregister_all() {
  std::map<std::string, Entry> all;
  {
    std::lock_guard lock(lock_);
    // Swapping empties the registry in one step under the lock; the keys are then released without
    // it.
    all.swap(registered_);
  }
  for (const auto& [_, entry] : all) backend_->release(entry.accelerator);
}

bool GlobalShortcut::is_registered(const std::string& shortcut) const {
  auto parsed = Accelerator::parse(shortcut);
  // Text that does not parse cannot have been registered, so the answer is false rather than an
  // error.
  if (!parsed) return false;
  std::lock_guard lock(lock_);
  return registered_.count(parsed->text()) > 0;
}

void GlobalShortcut::is_registered_operation(Invoke& call) {
  call.responder->json(is_registered(object_payload(call).value("shortcut", std::string())));
}

void GlobalShortcut::unregister_operation(Invoke& call) {
  // The first failure ends the call with its error, and shortcuts handled before it stay
  // unregistered.
  for (const auto& s : strings_of(object_payload(call), "shortcuts"))
    if (auto done = unregister(s); !done) return call.responder->error(done.error());
  call.responder->null();
}

void GlobalShortcut::register_operation(App& app, Invoke& call) {
  const json& args = object_payload(call);
  auto& r = *call.responder;
  if (!args.contains("handler") || !Channel::is_channel(args["handler"]))
    return r.error("invalid args `handler` for command `register`: expected a channel");
  Channel channel(&app, call.label, Channel::id_of(args["handler"]));
  for (const auto& s : strings_of(args, "shortcuts")) {
    // Each handler holds a copy of the one channel, and the shortcut text in the message tells the
    // page which was pressed. If the second of two shortcuts fails, the first stays registered.
    auto done = register_shortcut(s, [channel](App&, const ShortcutEvent& e) {
      channel.send({{"shortcut", e.shortcut},
                    {"state", e.state == ShortcutEvent::State::Pressed ? "Pressed" : "Released"}});
    });
    if (!done) return r.error(done.error());
  }
  r.null();
}

}  // namespace shell::plugins
