#pragma once
// System notifications through the desktop's notification service.
#include <memory>
#include <string>

#include "shell/plugin.hpp"

namespace shell::plugins {

struct Notification {
  std::string title;
  std::string body;
};

/// What shows notifications on the desktop.
class NotificationBackend {
 public:
  virtual ~NotificationBackend() = default;
  /// Shows one notification; fails when the desktop's notification service does not answer.
  virtual Status show(const Notification& notification) = 0;
};

/// The desktop's backend: libnotify over the session bus, in the application's name.
std::unique_ptr<NotificationBackend> make_desktop_notifications(const std::string& app_name);

/// The notification plugin. The back end posts with `show`; pages reach "is_permission_granted",
/// "request_permission" and "notify" where granted.
class Notifications : public Plugin {
 public:
  explicit Notifications(std::unique_ptr<NotificationBackend> backend = nullptr);

  std::string name() const override { return "notification"; }
  Status init(App& app) override;
  const std::vector<Operation>& operations() const override { return table_; }

  /// Shows a notification; may be called from any thread, and may wait on the session bus.
  Status show(const Notification& notification);

 private:
  void notify(Invoke& call);

  std::vector<Operation> table_;
  std::unique_ptr<NotificationBackend> backend_;
};

}  // namespace shell::plugins
