#include "lib.hpp"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <unistd.h>

#include "commands.hpp"
#include "companion.hpp"
#include "config/app_config.hpp"
#include "exit.hpp"
#include "setup.hpp"
#include "shell/log.hpp"
#include "shell/plugins/dialog/dialog.hpp"
#include "shell/plugins/fs/fs.hpp"
#include "shell/plugins/opener/opener.hpp"
#include "shell/plugins/persisted_scope/persisted_scope.hpp"
#include "shell/plugins/store/store.hpp"
#include "speech.hpp"

namespace app_lib {
namespace {

[[noreturn]] void fatal(const std::string& text) {
  std::fprintf(stderr, "%s\n", text.c_str());
  std::abort();
}

[[noreturn]] void relaunch(char** argv) {
  std::error_code ec;
  auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  std::string path = ec ? std::string(argv[0]) : self.string();
  ::execv(path.c_str(), argv);
  std::fprintf(stderr, "could not relaunch %s: %s\n", path.c_str(), std::strerror(errno));
  std::_Exit(1);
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
  if (pthread_create(&thread, &attr, body, &job) != 0) fatal("unable to create thread with 8MiB stack");
  pthread_attr_destroy(&attr);
  pthread_join(thread, nullptr);
  if (!job.ok) {
    std::fprintf(stderr, "failed to build the generated application context\n");
    std::exit(101);
  }
  return std::move(job.context);
}

shell::Builder make_builder() {
  shell::Builder builder;
  builder.plugin(shell::plugins::fs::make())
      .plugin(shell::plugins::persisted_scope::make())
      .plugin(shell::plugins::opener::make())
      .plugin(shell::plugins::store::make())
      .plugin(shell::plugins::dialog::make());
  builder
      .on_web_content_terminated([](shell::App& app, const std::string& label) {
        speech::end_for_webview(app, label, true);
      })
      .invoke_handler(&commands::dispatch)
      .on_window_event(&companion::on_window_event)
      .on_page_load([](shell::App& app, const std::string& label, shell::PageLoad event) {
        speech::end_for_webview(app, label, event == shell::PageLoad::Started);
      })
      .setup(&setup::setup);
  return builder;
}

void run_with(int argc, char** argv, ExtraCommands extra) {
  auto platform = shell::make_desktop_platform(argc, argv);
  if (!platform) fatal("error while running the application: cannot open a display");
  auto builder = make_builder();
  if (extra) {
    builder.invoke_handler([extra](shell::Invoke& call) {
      return commands::dispatch(call) || extra(call);
    });
  }
  auto built = builder.build(build_context_on_big_stack(), std::move(platform));
  if (!built) fatal("error while running the application: " + built.error());
  auto app = std::move(built.value());
  int code = app->run(&exit::on_run_event);
  bool restart = app->restart_requested();
  app.reset();
  if (restart) relaunch(argv);
  std::exit(code);
}

void run(int argc, char** argv) { run_with(argc, argv, {}); }

}  // namespace app_lib
