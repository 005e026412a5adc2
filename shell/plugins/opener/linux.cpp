// Hands an address to the desktop's default handler through xdg-open.
#include <glib.h>

#include <memory>

#include "opener.hpp"

namespace shell::plugins::opener {

Status open_with_desktop(const std::string& target,
                         std::function<void(const std::string&)> on_failure) {
  // The target is a single argument and no shell reads it, so spaces or quotes in it are never
  // split or expanded.
  gchar* argv[] = {const_cast<gchar*>("xdg-open"), const_cast<gchar*>(target.c_str()), nullptr};
  GError* error = nullptr;
  GPid pid = 0;
  // Success means only that xdg-open started. DO_NOT_REAP_CHILD leaves its exit status for the
  // watch below, which could not collect it otherwise.
  if (!g_spawn_async(
          nullptr, argv, nullptr,
          static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD |
                                   G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL),
          nullptr, nullptr, &pid, &error)) {
    std::string text = error ? error->message : "could not start xdg-open";
    if (error) g_error_free(error);
    return Status::failure(text);
  }
  using Callback = std::function<void(const std::string&)>;
  g_child_watch_add(
      pid,
      [](GPid child, gint status, gpointer data) {
        // Takes back the Callback allocated for the watch, so it is freed once the child's exit
        // has been handled. An empty callback is skipped.
        std::unique_ptr<Callback> report(static_cast<Callback*>(data));
        GError* e = nullptr;
        if (!g_spawn_check_wait_status(status, &e) && *report)
          (*report)(e ? e->message : "the default handler failed");
        if (e) g_error_free(e);
        g_spawn_close_pid(child);
      },
      new Callback(std::move(on_failure)));
  return {};
}

}  // namespace shell::plugins::opener
