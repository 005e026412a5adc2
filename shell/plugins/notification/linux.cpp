/*
 * Shows desktop notifications through libnotify. A call to show first makes sure the library is
 * initialised, then escapes the body if the server reads markup, and finally sends a notification
 * object that lives only for that call. Errors from GLib come back as a Status, with their text
 * copied out.
 */
#include <libnotify/notify.h>

#include <cstring>
#include <mutex>

#include "notification.hpp"

namespace shell::plugins {
namespace {

// A server that reads markup in bodies would take "<a href=...>" or "&amp;" in a body as its
// own; the body is meant as plain text, so it goes there escaped.
bool server_reads_body_markup() {
  // The list and its strings belong to the caller, so both are freed below.
  GList* caps = notify_get_server_caps();
  bool markup = false;
  for (GList* c = caps; c; c = c->next)
    if (std::strcmp(static_cast<const char*>(c->data), "body-markup") == 0) markup = true;
  g_list_free_full(caps, g_free);
  return markup;
}

std::string plain_body(const std::string& body) {
  if (!server_reads_body_markup()) return body;
  // With markup read, "a < b" is sent as "a &lt; b" and appears as written.
  gchar* escaped = g_markup_escape_text(body.c_str(), static_cast<gssize>(body.size()));
  std::string out = escaped;
  g_free(escaped);
  return out;
}

class LibnotifyNotifications : public NotificationBackend {
 public:
  explicit LibnotifyNotifications(std::string app_name) : app_name_(std::move(app_name)) {}

  Status show(const Notification& n) override {
    {
      // Check and initialisation form one step, so two first calls on different threads cannot
      // both run notify_init.
      std::lock_guard lock(lock_);
      if (!notify_is_initted() && !notify_init(app_name_.c_str()))
        return Status::failure("the notification service could not be reached");
    }
    std::string body = plain_body(n.body);
    NotifyNotification* note = notify_notification_new(n.title.c_str(), body.c_str(), nullptr);
    GError* error = nullptr;
    bool shown = notify_notification_show(note, &error);
    // The message is copied here because g_error_free releases it on the next line.
    std::string why = error ? error->message : "the notification service refused it";
    if (error) g_error_free(error);
    g_object_unref(note);
    if (!shown) return Status::failure(why);
    return {};
  }

 private:
  std::string app_name_;
  std::mutex lock_;
};

}  // namespace

std::unique_ptr<NotificationBackend> make_desktop_notifications(const std::string& app_name) {
  return std::make_unique<LibnotifyNotifications>(app_name);
}

}  // namespace shell::plugins
