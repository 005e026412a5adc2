/*
 * Opens a file of the notes folder in its default app or shows it in the file manager.
 * vault_reveal reads the arguments and moves to a blocking thread, where reveal checks the action,
 * the path and the extension before a Launcher sees the file. DesktopLauncher opens through a gio
 * child process and reveals through a D-Bus call, with opening the folder as its fallback.
 * Failures travel back as a Status whose sentence becomes the command's answer.
 */
#include "reveal.hpp"

#include <gio/gio.h>

#include <array>

#include "args.hpp"
#include "child.hpp"
#include "office/confine.hpp"
#include "shell/app.hpp"
#include "shell/log.hpp"
#include "text.hpp"

namespace app_lib::reveal {
namespace fs = std::filesystem;
namespace {

// Entries are lower case and have no dot, because openable compares them in that form. The array
// size has to grow with the list.
constexpr std::array<std::string_view, 16> kOpenable = {
    "pdf", "doc", "docx", "ppt", "pptx", "xls", "xlsx",  "csv",
    "md",  "txt", "png",  "jpg", "jpeg", "key", "pages", "numbers"};

std::string uri_of(const fs::path& file) {
  GError* error = nullptr;
  gchar* uri = g_filename_to_uri(file.c_str(), nullptr, &error);
  if (!uri) {
    if (error) g_error_free(error);
    return {};
  }
  std::string out(uri);
  g_free(uri);
  return out;
}

}  // namespace

std::optional<Action> action_of(std::string_view text) {
  if (text == "open") return Action::Open;
  if (text == "reveal") return Action::Reveal;
  return std::nullopt;
}

std::string_view action_name(Action action) { return action == Action::Open ? "Open" : "Reveal"; }

bool openable(const fs::path& file) {
  std::string ext = file.extension().string();
  // Covers a name without an extension and one that ends in a bare dot, whose extension is just
  // ".".
  if (ext.size() < 2) return false;
  // Only the last extension counts: "plan.pdf.sh" is judged by "sh", and "Plan.PDF" passes as
  // "pdf".
  ext = text::ascii_lower(ext.substr(1));
  for (auto allowed : kOpenable)
    if (ext == allowed) return true;
  return false;
}

DesktopLauncher::DesktopLauncher(fs::path gio) : gio_(std::move(gio)) {}

shell::Status DesktopLauncher::open_uri(const std::string& uri, std::chrono::milliseconds limit) {
  child::Spec spec;
  spec.program = gio_.string();
  // The "--" ends the options, so gio takes what follows as a location whatever it begins with.
  spec.args = {"open", "--", uri};
  auto ran = child::run(spec, limit);
  switch (ran.kind) {
    case child::Outcome::Kind::StartFailed:
    case child::Outcome::Kind::WaitFailed:
      return shell::Status::failure(std::string(kNoApp) + " (" + ran.error + ")");
    case child::Outcome::Kind::TimedOut:
      return shell::Status::failure(std::string(kNoAnswer));
    case child::Outcome::Kind::Exited:
      break;
  }
  // The child ran but reported failure through its exit status.
  if (ran.status != 0) return shell::Status::failure(std::string(kNoApp));
  return {};
}

// The limit covers the whole call: the time the bus takes is subtracted from what the folder
// fallback may use.
shell::Status DesktopLauncher::run(Action action, const fs::path& file,
                                   std::chrono::milliseconds limit) {
  const std::string uri = uri_of(file);
  if (uri.empty()) return shell::Status::failure(std::string(kNoApp));
  if (action == Action::Open) return open_uri(uri, limit);

  const auto started = std::chrono::steady_clock::now();
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (bus) {
    const char* uris[] = {uri.c_str(), nullptr};
    // "(^ass)" packs the null-terminated array of URIs and one more string. The call takes over
    // the floating variant, so only the reply has to be released here.
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
        "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(^ass)", uris, ""), nullptr,
        G_DBUS_CALL_FLAGS_NONE, static_cast<int>(limit.count()), nullptr, &error);
    g_object_unref(bus);
    if (reply) {
      g_variant_unref(reply);
      return {};
    }
  }
  // A timeout is told apart from other errors because it ends the request, while the others lead
  // on to the folder. The test must come before the error is freed.
  const bool timed_out = error && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT);
  if (error) g_error_free(error);
  if (timed_out) return shell::Status::failure(std::string(kNoAnswer));
  // No file manager on the bus: the folder itself is the next best thing to show.
  auto left = limit - std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::steady_clock::now() - started);
  // With a limit of 10 seconds and 3 spent on the bus, the folder gets 7; with nothing left, no
  // child is started.
  if (left <= std::chrono::milliseconds(0)) return shell::Status::failure(std::string(kNoAnswer));
  const std::string folder = uri_of(file.parent_path());
  if (folder.empty()) return shell::Status::failure(std::string(kNoApp));
  return open_uri(folder, left);
}

// The checks run in order and the first that fails gives its sentence, so the launcher runs only
// after all of them have passed. Without a notes folder every path counts as outside it.
shell::Status reveal(std::string_view rel, std::string_view action_text,
                     const std::optional<fs::path>& notes, Launcher& launcher,
                     std::chrono::milliseconds limit) {
  using S = shell::Status;
  auto action = action_of(action_text);
  if (!action) return S::failure(std::string(kUnknownAction));
  if (!notes) return S::failure(std::string(office::kNotInside));
  if (!office::plain_relative(rel)) return S::failure(std::string(office::kNotInside));
  const fs::path relative{std::string(rel)};
  // The extension rule applies to opening only; any confined file may be revealed.
  if (*action == Action::Open && !openable(relative)) return S::failure(std::string(kNotOpenable));
  // The path that confine_file returns goes to the launcher, not the one joined here.
  auto file = office::confine_file(*notes / relative, {*notes});
  if (!file) return S::failure(file.error());
  return launcher.run(*action, file.value(), limit);
}

void vault_reveal(shell::Invoke& call) {
  auto rel = args::get<std::string>(call, "rel");
  if (!rel) return call.responder->error(rel.error());
  auto action = args::get<std::string>(call, "action");
  if (!action) return call.responder->error(action.error());
  auto notes = office::notes_root(*call.app);
  // The launch can wait for seconds, so it leaves the calling thread. The task owns copies of all
  // it needs and does not refer to the call.
  call.app->runtime().spawn_blocking([responder = call.responder, rel = std::move(rel.value()),
                                      action = std::move(action.value()),
                                      notes = std::move(notes)] {
    auto log = shell::log::target("app_lib::reveal");
    auto named = action_of(action);
    // An unknown action is logged as it was given; reveal then refuses it.
    std::string name(named ? action_name(*named) : std::string_view(action));
    shell::Status done;
    // An exception becomes a failed Status, so the responder still gets its answer.
    try {
      DesktopLauncher launcher;
      done = reveal(rel, action, notes, launcher);
    } catch (const std::exception& e) {
      done = shell::Status::failure(std::string(kNoApp) + " (" + e.what() + ")");
    }
    if (!done) {
      log->info("vault_reveal: {} failed: {}", name, done.error());
      return responder->error(done.error());
    }
    log->info("vault_reveal: {} done", name);
    responder->null();
  });
}

}  // namespace app_lib::reveal
