/*
 * Registers the file operations pages can call and answers them. init() merges the capability
 * entries into one Scope, so it has to run before any call that checks a path. Operations other
 * than `watch` run as tasks through file_operation() and answer through the responder with bytes,
 * JSON or an error. `watch` checks its roots against the scope here, then gives the shared Watcher
 * a filter and a callback that sends batches down the page's channel.
 */
#include "fs.hpp"

#include "../../app.hpp"
#include "../args.hpp"
#include "file_ops.hpp"

namespace shell::plugins::fs {
namespace {

using Answer = Result<json>;

// Answers at once: starting a watch only registers monitors on the watch thread.
Answer watch(FsPlugin& fs, App& app, Invoke& call) {
  json args = arguments(call);
  auto o = options(call, args, "options");
  if (!o) return Answer::failure(o.error());
  auto recursive = flag(call, o.value(), "recursive");
  if (!recursive) return Answer::failure(recursive.error());
  auto delay = maybe_number(call, o.value(), "delayMs");
  if (!delay) return Answer::failure(delay.error());
  if (!args.contains("onEvent") || !Channel::is_channel(args["onEvent"]))
    return Answer::failure(invalid("onEvent", call, "expected a channel"));
  Channel channel(&app, call.label, Channel::id_of(args["onEvent"]));

  json list = args.value("paths", json());
  // A lone string becomes a list of one, so "/a" and ["/a"] are handled alike below; a missing or
  // empty list is refused.
  if (list.is_string()) list = json::array({list});
  if (!list.is_array() || list.empty())
    return Answer::failure(invalid("paths", call, "expected a path or a list of paths"));
  std::vector<stdfs::path> roots;
  for (const auto& item : list) {
    json one = {{"path", item}};
    auto p = place(app, call, one, "path", o.value());
    if (!p) return Answer::failure(p.error());
    // Every root is checked before the watch starts, so one refused path fails the whole call with
    // nothing registered.
    if (!fs.scope().allows(p.value(), Follow::All)) return Answer::failure(forbidden(p.value()));
    roots.push_back(p.value());
  }
  // The filter asks the live scope when it is called, so grants added since the watch began count
  // too. It holds a plain pointer, so the Scope has to outlive the watch. NotLast judges a changed
  // link as itself, not by its target.
  Scope* scope = &fs.scope();
  auto handle = fs.watcher().watch(
      roots, recursive.value().value_or(false),
      std::chrono::milliseconds(delay.value().value_or(2000)),
      [scope](const stdfs::path& p) { return scope->allows(p, Follow::NotLast); },
      [channel](std::vector<Change> batch) {
        // The page receives one message per batch, an array of objects with `kind` and `paths`.
        json out = json::array();
        for (auto& c : batch) out.push_back({{"kind", c.kind}, {"paths", c.paths}});
        channel.send(out);
      });
  return json(app.resources().add(call.label, handle));
}

}  // namespace

Status FsPlugin::init(App& app) {
  // All capabilities feed the same two lists, so a deny from one also overrides an allow from
  // another.
  json entries = {{"allow", json::array()}, {"deny", json::array()}};
  for (const auto& cap : app.context().capabilities) {
    if (!cap.scopes.contains("fs")) continue;
    for (const char* kind : {"allow", "deny"}) {
      const auto& s = cap.scopes["fs"];
      if (s.contains(kind) && s[kind].is_array())
        for (const auto& e : s[kind]) entries[kind].push_back(e);
    }
  }
  scope_ = std::make_unique<Scope>(entries, variables_of(app));
  return {};
}

Watcher& FsPlugin::watcher() {
  // Calls can arrive on several threads at once; the lock keeps two first callers from each
  // creating a Watcher.
  std::lock_guard lock(watcher_lock_);
  if (!watcher_) watcher_ = std::make_unique<Watcher>();
  return *watcher_;
}

FsPlugin::FsPlugin() {
  // Every operation but `watch` reaches the disk, so it runs on the blocking pool.
  auto on_disk = [this](const char* name) {
    // `name` is captured as a bare pointer, which holds because the table below passes string
    // literals.
    return Operation{name, Runs::Task, [this, name](App& app, Invoke& call) {
                       std::optional<Bytes> bytes;
                       auto a = file_operation(*this, app, call, name, bytes);
                       if (!a) return call.responder->error(a.error());
                       // When a read filled `bytes`, they are the answer and the JSON result is
                       // dropped.
                       if (bytes) return call.responder->bytes(std::move(*bytes));
                       call.responder->json(std::move(a.value()));
                     }};
  };
  auto start_watch = [this](App& app, Invoke& call) {
    auto a = watch(*this, app, call);
    if (!a) return call.responder->error(a.error());
    call.responder->json(std::move(a.value()));
  };
  table_ = {
      on_disk("exists"),         on_disk("lstat"),           on_disk("stat"),
      on_disk("mkdir"),          on_disk("read_dir"),        on_disk("read_file"),
      on_disk("read_text_file"), on_disk("read_text_files"), on_disk("open"),
      on_disk("write"),          on_disk("write_file"),      on_disk("write_text_file"),
      on_disk("rename"),         on_disk("remove"),          {"watch", Runs::AtOnce, start_watch},
      on_disk("unwatch")};
}

std::unique_ptr<Plugin> make() { return std::make_unique<FsPlugin>(); }

FsPlugin* find(const App& app) { return app.plugin_as<FsPlugin>("fs"); }

Variables variables_of(const App& app) {
  return {app.paths().data_dir, app.paths().config_dir, app.paths().document_dir};
}

}  // namespace shell::plugins::fs
