#include <libnotify/notify.h>

#include <mutex>

#include "notification.hpp"

namespace shell::plugins {
namespace {

class LibnotifyNotifications : public NotificationBackend {
 public:
  explicit LibnotifyNotifications(std::string app_name) : app_name_(std::move(app_name)) {}

  Status show(const Notification& n) override {
    {
      std::lock_guard lock(lock_);
      if (!notify_is_initted() && !notify_init(app_name_.c_str()))
        return Status::failure("the notification service could not be reached");
    }
    NotifyNotification* note = notify_notification_new(n.title.c_str(), n.body.c_str(), nullptr);
    GError* error = nullptr;
    bool shown = notify_notification_show(note, &error);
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
