#include "notification.hpp"

#include <algorithm>

#include "shell/app.hpp"

namespace shell::plugins {

Notifications::Notifications(std::unique_ptr<NotificationBackend> backend)
    : backend_(std::move(backend)) {}

Status Notifications::init(App& app) {
  if (!backend_) backend_ = make_desktop_notifications(app.context().info.name);
  return {};
}

std::string Notifications::permission_for(const std::string& operation) const {
  std::string op = operation;
  std::replace(op.begin(), op.end(), '_', '-');
  return name() + ":allow-" + op;
}

Status Notifications::show(const Notification& notification) {
  if (!backend_) return Status::failure("the notification plugin is not initialised");
  return backend_->show(notification);
}

bool Notifications::handle(App& app, const std::string& operation, Invoke& call) {
  auto& r = *call.responder;
  // The desktop asks no permission of its own: a running notification service shows them.
  if (operation == "is_permission_granted") return r.json(true), true;
  if (operation == "request_permission") return r.json("granted"), true;
  if (operation != "notify") return false;
  const json* args = std::get_if<json>(&call.payload);
  json options = args && args->is_object() ? args->value("options", json::object()) : json();
  if (!options.is_object() || !options.contains("title") || !options["title"].is_string())
    return r.error("invalid args `options` for command `notify`: missing field `title`"), true;
  Notification n{options["title"].get<std::string>(), options.value("body", std::string())};
  auto responder = call.responder;
  // The service is reached over the session bus, which may be slow to answer.
  app.runtime().spawn_blocking([this, n, responder] {
    auto shown = show(n);
    if (shown)
      responder->null();
    else
      responder->error(shown.error());
  });
  return true;
}

}  // namespace shell::plugins
