/*
 * Decides which URLs may load inside the application's windows and which go to the desktop, and
 * builds the main window with those rules installed. A navigation away from the application's own
 * origin is turned down and handed to open_externally, as is each request for a new window. That
 * function passes on https and mail links through an opener shared by the whole process, which
 * set_opener can replace and a mutex guards.
 */
#include "window.hpp"

#include <mutex>

#include "shell/log.hpp"
#include "shell/plugins/opener/opener.hpp"
#include "shell/url.hpp"

namespace app_lib::window {
namespace {

// The name under which the embedded assets would be served over http and https; this shell
// serves them only on its own scheme, so no page is ever loaded from it.
constexpr const char* kLocalAssetHost = "lumora.localhost";

std::mutex& opener_lock() {
  static std::mutex m;
  return m;
}

// Callers hold opener_lock while they use the returned reference.
Opener& opener() {
  static Opener o = open_with_desktop;
  return o;
}

}  // namespace

void set_opener(Opener o) {
  std::lock_guard lock(opener_lock());
  // An empty function restores the default, so the stored opener can be called without a check.
  opener() = o ? std::move(o) : Opener(open_with_desktop);
}

shell::Status open_with_desktop(const std::string& url) {
  auto parsed = shell::Url::parse(url);
  // Only the host, or the scheme when there is no host, reaches the log, not the path or query.
  // The callback below holds its own copy and does not depend on this frame.
  std::string where = parsed && !parsed->host.empty() ? parsed->host : parsed ? parsed->scheme : "";
  return shell::plugins::opener::open_with_desktop(url, [where](const std::string& error) {
    shell::log::target("app_lib::window")
        ->warn("couldn't open {} in the browser ({})", where, error);
  });
}

bool is_app_origin(const std::string& text, bool development) {
  auto parsed = shell::Url::parse(text);
  if (!parsed) return false;
  const shell::Url& url = *parsed;
  if (!url.username.empty() || url.password) return false;
  if (url.scheme.empty()) return false;
  if (url.scheme == "lumora") return url.host == "localhost";
  if (url.scheme == "http" || url.scheme == "https") {
    if (url.host.empty()) return false;
    // A URL with an explicit port counts only in development, on port 5173 of the local machine;
    // without a port only the asset host is accepted.
    if (url.port)
      return *url.port == 5173 && (url.host == "localhost" || url.host == "127.0.0.1") &&
             development;
    return url.host == kLocalAssetHost;
  }
  return false;
}

void open_externally(shell::App&, const std::string& url) {
  auto parsed = shell::Url::parse(url);
  std::string scheme = parsed ? parsed->scheme : std::string();
  auto log = shell::log::target("app_lib::window");
  if (scheme == "https" || scheme == "mailto") {
    // A mail link goes on with only its address, subject and body: no attachments.
    std::string target = url;
    if (scheme == "mailto") {
      auto clean = shell::plugins::opener::clean_mailto(url);
      if (!clean) {
        log->warn("refused a mail link it could not read");
        return;
      }
      target = *clean;
    }
    // The opener is copied under the lock and called after its release, so an opener may itself
    // call set_opener without a deadlock.
    Opener open;
    {
      std::lock_guard lock(opener_lock());
      open = opener();
    }
    auto done = open(target);
    if (!done) {
      std::string where = parsed && !parsed->host.empty() ? parsed->host : scheme;
      log->warn("couldn't open {} in the browser ({})", where, done.error());
    }
    return;
  }
  // A URL that does not parse has an empty scheme and ends here too.
  log->warn("refused a link with scheme {}", scheme);
}

shell::WindowBuilder attach_handlers(shell::App& app, shell::WindowBuilder builder) {
  // The handlers keep this pointer, so the App must outlive them.
  shell::App* a = &app;
  builder.on_navigation = [a](const std::string& url) {
    // Development is passed as false, so a page on localhost:5173 is not the application's own
    // here, and open_externally refuses it for its http scheme.
    bool own = is_app_origin(url, false);
    if (!own) open_externally(*a, url);
    return own;
  };
  builder.on_new_window = [a](const std::string& url) { open_externally(*a, url); };
  return builder;
}

shell::Status build_main(shell::App& app) {
  for (const auto& entry : app.context().windows) {
    if (entry.label != "main") continue;
    shell::WindowBuilder builder{entry, {}, {}};
    auto built = app.build_window(attach_handlers(app, std::move(builder)));
    if (!built) return shell::Status::failure(built.error());
    return {};
  }
  return shell::Status::failure("the configuration has no window named \"main\"");
}

}  // namespace app_lib::window
