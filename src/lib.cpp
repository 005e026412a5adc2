#include "lib.hpp"

#include <pthread.h>

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <atomic>
#include <chrono>
#include <thread>

#include "claude/stream.hpp"
#include "commands.hpp"
#include "companion.hpp"
#include "config/app_config.hpp"
#include "exit.hpp"
#include "settings.hpp"
#include "setup.hpp"
#include "shell/instance.hpp"
#include "shell/log.hpp"
#include "shell/plugins/atomic_file.hpp"
#include "shell/plugins/dialog/dialog.hpp"
#include "shell/plugins/fs/fs.hpp"
#include "shell/plugins/global_shortcut/global_shortcut.hpp"
#include "shell/plugins/notification/notification.hpp"
#include "shell/plugins/opener/opener.hpp"
#include "shell/plugins/persisted_scope/persisted_scope.hpp"
#include "shell/plugins/store/store.hpp"
#include "shell/plugins/updater/updater.hpp"
#include "speech.hpp"

namespace app_lib {
namespace {

[[noreturn]] void fatal(const std::string& text) {
  std::fprintf(stderr, "%s\n", text.c_str());
  std::abort();
}

// Taken at start-up: an installed update replaces the program's folder, and the running
// executable's own link then names the removed copy.
std::string executable_path(char** argv) {
  std::error_code ec;
  auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string(argv[0]) : self.string();
}

[[noreturn]] void relaunch(const std::string& path, char** argv) {
  ::execv(path.c_str(), argv);
  std::fprintf(stderr, "could not relaunch %s: %s\n", path.c_str(), std::strerror(errno));
  std::_Exit(1);
}

// A copy that crashed left its temporary files behind. The app's own folders are held by this
// copy alone, so they are swept before anything else runs.
void sweep_own_folders(const shell::Paths& paths) {
  // The fixed names of older writers were only ever used in the data folder.
  shell::plugins::remove_leftovers(paths.data_dir, {.fixed_names = true});
  for (const auto& folder : {paths.config_dir, paths.cache_dir})
    shell::plugins::remove_leftovers(folder);
}

// The notes folder may be large, and is swept on a thread of its own; only where the pages may
// write, since only there can a page's own write have left anything.
std::thread sweep_notes_folder(shell::App& app, const std::atomic<bool>& stop) {
  auto notes = settings::vault_root(app);
  auto* files = shell::plugins::fs::find(app);
  if (!notes || !files || !files->scope().allows(*notes, shell::plugins::fs::Follow::All))
    return {};
  return std::thread(
      [folder = *notes, &stop] { shell::plugins::remove_leftovers(folder, {.stop = &stop}); });
}

}  // namespace

shell::Context build_context_on_big_stack() {
  struct Job {
    shell::Context context;
    bool ok = false;
  } job;
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, 8 * 1024 * 1024);
  pthread_t thread;
  auto body = [](void* p) -> void* {
    auto* j = static_cast<Job*>(p);
    try {
      j->context = config::generate_context();
      j->ok = true;
    } catch (...) {
      j->ok = false;
    }
    return nullptr;
  };
  if (pthread_create(&thread, &attr, body, &job) != 0)
    fatal("unable to create thread with 8MiB stack");
  pthread_attr_destroy(&attr);
  pthread_join(thread, nullptr);
  if (!job.ok) {
    std::fprintf(stderr, "failed to build the generated application context\n");
    std::exit(101);
  }
  return std::move(job.context);
}

shell::Builder make_builder(const std::string& updater_test_authority) {
  auto updater = std::make_unique<shell::plugins::Updater>();
  if (!updater_test_authority.empty()) updater->trust_test_authority(updater_test_authority);
  shell::Builder builder;
  builder.plugin(shell::plugins::fs::make())
      .plugin(shell::plugins::persisted_scope::make())
      .plugin(shell::plugins::opener::make())
      .plugin(shell::plugins::store::make())
      .plugin(shell::plugins::dialog::make())
      .plugin(std::move(updater))
      .plugin(std::make_unique<shell::plugins::GlobalShortcut>())
      .plugin(std::make_unique<shell::plugins::Notifications>());
  builder
      .on_web_content_terminated([](shell::App& app, const std::string& label) {
        speech::end_for_webview(app, label, true);
        claude::end_for_webview(label);
      })
      .invoke_handler(&commands::dispatch)
      .on_window_event([](shell::App& app, shell::Window& window, shell::WindowEvent& event) {
        if (event.kind == shell::WindowEvent::Kind::Destroyed)
          speech::end_for_webview(app, window.label(), true);
        companion::on_window_event(app, window, event);
      })
      .on_page_load([](shell::App& app, const std::string& label, shell::PageLoad event) {
        speech::end_for_webview(app, label, event == shell::PageLoad::Started);
        // A page loading again has dropped its channels, and the new one reuses their ids.
        if (event == shell::PageLoad::Started) claude::end_for_webview(label);
      })
      .setup(&setup::setup);
  return builder;
}

void run_with(int argc, char** argv, ExtraCommands extra) {
  run_with(argc, argv, std::move(extra), std::nullopt);
}

void run_with(int argc, char** argv, ExtraCommands extra, std::optional<TestUpdateSite> site) {
  const std::string self = executable_path(argv);
  const auto own = shell::Paths::for_identifier(config::kIdentifier);
  // Without HOME the data folders are known only from the XDG variables; guessing would put
  // the student's files at the root of the disk or in the working folder.
  if (own.data_dir.empty() || own.config_dir.empty() || own.cache_dir.empty()) {
    std::fprintf(stderr,
                 "error while running the application: HOME is not set, so there is no folder "
                 "for Lumora's data (set HOME, or XDG_DATA_HOME, XDG_CONFIG_HOME and "
                 "XDG_CACHE_HOME)\n");
    std::exit(1);
  }
  // One copy per data folder: a second launch brings the first one forward and ends.
  auto claim = shell::Instance::claim(own.data_dir, std::chrono::seconds(10));
  if (claim.outcome == shell::Instance::Outcome::HandedOver) std::exit(0);
  if (!claim.instance) {
    std::fprintf(stderr, "error while running the application: %s\n", claim.error.c_str());
    std::exit(1);
  }
  shell::Instance& instance = *claim.instance;
  sweep_own_folders(own);
  auto platform = shell::make_desktop_platform(argc, argv);
  if (!platform) fatal("error while running the application: cannot open a display");
  auto builder = make_builder(site ? site->authority_pem : std::string());
  // Later launches are answered once the windows exist.
  builder.setup([&instance](shell::App& app) {
    auto made = setup::setup(app);
    if (made) {
      instance.listen([&app] { app.post_main([&app] { companion::show_main(app); }); });
    }
    return made;
  });
  auto context = build_context_on_big_stack();
  if (site) {
    context.updater.endpoints = {site->endpoint};
    context.updater.pubkey = site->pubkey;
  }
  // A test host's commands are asked first, so one can stand in for an app command (a provider
  // stream pointed at a local mock) while the page calls it by its own name.
  if (extra) {
    builder.invoke_handler(
        [extra](shell::Invoke& call) { return extra(call) || commands::dispatch(call); });
  }
  auto built = builder.build(std::move(context), std::move(platform));
  if (!built) fatal("error while running the application: " + built.error());
  auto app = std::move(built.value());
  std::atomic<bool> stop_sweep{false};
  std::thread notes_sweep = sweep_notes_folder(*app, stop_sweep);
  int code = app->run(&exit::on_run_event);
  // A launch from now on waits for the lock rather than asking a copy that is ending.
  instance.stop_listening();
  stop_sweep.store(true);
  if (notes_sweep.joinable()) notes_sweep.join();
  // The loop has ended: whatever work is still running gets a few seconds to finish, and a
  // piece of it that never ends cannot keep a quit process alive.
  std::thread([code] {
    std::this_thread::sleep_for(std::chrono::seconds(5));
    std::fprintf(stderr, "shutting down took too long; exiting\n");
    std::_Exit(code);
  }).detach();
  // The runtime waits for its work when it shuts down; a stream would hold the exit.
  claude::end_all();
  bool restart = app->restart_requested();
  app.reset();
  if (restart) relaunch(self, argv);
  std::exit(code);
}

void run(int argc, char** argv) { run_with(argc, argv, {}, std::nullopt); }

}  // namespace app_lib
