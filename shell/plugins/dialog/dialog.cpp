/*
 * Turns a page's open or save call into a native panel and answers with what was picked; it also
 * puts yes-or-no questions from the back end. A call is parsed into a Request first, so a
 * malformed one is refused before a panel appears. The panel is shown on the main thread, directly
 * or by posting, and its callback normalises the picked paths, grants them to the file-system
 * scope and only then answers. The callbacks hold copies of the request, label and responder,
 * since they may run after the starting call has returned.
 */
#include "dialog.hpp"

#include <utility>

#include "../../app.hpp"
#include "../args.hpp"
#include "../fs/fs.hpp"

namespace shell::plugins::dialog {
namespace {

Result<Request> read_request(const Invoke& call, const json& args, Request::Kind kind) {
  auto opts = options(call, args, "options");
  if (!opts) return Result<Request>::failure(opts.error());
  const json& o = opts.value();
  Request r;
  r.kind = kind;
  auto title = maybe_text(call, o, "title");
  if (!title) return Result<Request>::failure(title.error());
  r.title = title.value().value_or("");
  auto path = maybe_text(call, o, "defaultPath");
  if (!path) return Result<Request>::failure(path.error());
  r.default_path = path.value();
  // Each key is paired with the field it sets, so an absent flag leaves the Request's own default:
  // folder creation stays allowed, the other two stay off.
  for (auto [key, into] : {std::pair{"directory", &r.directory}, std::pair{"multiple", &r.multiple},
                           std::pair{"canCreateDirectories", &r.can_create_directories}}) {
    auto f = flag(call, o, key);
    if (!f) return Result<Request>::failure(f.error());
    if (f.value()) *into = *f.value();
  }
  // A save panel names one file, so these flags are dropped even when the page sent them; pick
  // then answers a save with a single path, not a list.
  if (kind == Request::Kind::Save) r.directory = r.multiple = false;
  if (o.contains("filters") && !o["filters"].is_null()) {
    if (!o["filters"].is_array())
      return Result<Request>::failure(invalid("filters", call, "expected a list of filters"));
    for (const auto& f : o["filters"]) {
      if (!f.is_object() || !f.value("name", json()).is_string() ||
          !f.value("extensions", json()).is_array())
        return Result<Request>::failure(invalid("filters", call, "expected {name, extensions}"));
      Filter filter{f["name"], {}};
      // Entries that are not strings are skipped without an error, so a filter can end up with no
      // extensions.
      for (const auto& e : f["extensions"])
        if (e.is_string()) filter.extensions.push_back(e);
      r.filters.push_back(std::move(filter));
    }
  }
  return r;
}

}  // namespace

DialogPlugin::DialogPlugin(std::unique_ptr<FileDialogs> dialogs,
                           std::unique_ptr<MessageDialogs> messages)
    : dialogs_(std::move(dialogs)), messages_(std::move(messages)) {
  auto panel = [this](Request::Kind kind) {
    return [this, kind](App& app, Invoke& call) { pick(app, call, kind); };
  };
  table_ = {{"open", Runs::AtOnce, panel(Request::Kind::Open)},
            {"save", Runs::AtOnce, panel(Request::Kind::Save)}};
}

void DialogPlugin::ask(App& app, const std::string& label, const Message& message,
                       std::function<void(bool)> done) {
  if (!messages_) return done(false);
  // The answer is handed over once, whether the dialog answers or is dropped unanswered.
  auto once = std::make_shared<std::function<void(bool)>>(std::move(done));
  // The function is emptied before it is called, so a second answer, even one made from inside the
  // first, does nothing.
  auto answer = [once](bool yes) {
    if (*once) std::exchange(*once, nullptr)(yes);
  };
  App* a = &app;
  auto show = [this, a, label, message, answer] { messages_->show(*a, label, message, answer); };
  if (app.on_main_thread())
    show();
  else if (!app.post_main(show))
    answer(false);
}

void DialogPlugin::pick(App& app, Invoke& call, Request::Kind kind) {
  json args = arguments(call);
  auto request = read_request(call, args, kind);
  if (!request) return call.responder->error(request.error());
  // read_request has already accepted these options, so taking the value unchecked here cannot
  // meet a failure.
  auto recursive = flag(call, options(call, args, "options").value(), "recursive");
  if (!recursive) return call.responder->error(recursive.error());
  bool whole_folder = recursive.value().value_or(false);

  Request req = request.value();
  auto responder = call.responder;
  std::string label = call.label;
  App* a = &app;
  auto done = [a, req, whole_folder, responder](std::vector<std::string> picked) {
    std::vector<std::string> paths;
    // A path that cannot be normalised is dropped; if none remains, the page gets null, just as
    // after a cancel.
    for (const auto& p : picked)
      if (auto n = fs::normalise(p)) paths.push_back(n->string());
    if (auto* files = fs::find(*a)) {
      // A picked folder joins the scope (with everything below it when asked for); a picked file
      // joins by itself. The scope's denies keep their force.
      for (const auto& p : paths)
        files->scope().grant({p, req.kind == Request::Kind::Open && req.directory && whole_folder});
    }
    if (paths.empty()) return responder->null();
    // With "multiple" set, the answer is a list even for one picked path.
    if (req.multiple) return responder->json(paths);
    responder->json(paths.front());
  };
  auto show = [this, a, label, req, done] { dialogs_->show(*a, label, req, done); };
  if (app.on_main_thread())
    show();
  else if (!app.post_main(show))
    call.responder->error("the application is closing");
}

std::unique_ptr<Plugin> make() { return make(desktop_dialogs()); }

std::unique_ptr<Plugin> make(std::unique_ptr<FileDialogs> dialogs) {
  return std::make_unique<DialogPlugin>(std::move(dialogs));
}

std::unique_ptr<Plugin> make(std::unique_ptr<FileDialogs> dialogs,
                             std::unique_ptr<MessageDialogs> messages) {
  return std::make_unique<DialogPlugin>(std::move(dialogs), std::move(messages));
}

}  // namespace shell::plugins::dialog
