#include "notification.hpp"

#include "shell/app.hpp"

namespace shell::plugins {

Notifications::Notifications(std::unique_ptr<NotificationBackend> backend)
    : backend_(std::move(backend)) {
  // The desktop asks no permission of its own: a running notification service shows them.
  table_ = {
      {"is_permission_granted", Runs::AtOnce,
       [](App&, Invoke& call) { call.responder->json(true); }},
      {"request_permission", Runs::AtOnce,
       [](App&, Invoke& call) { call.responder->json("granted"); }},
      // The service is reached over the session bus, which may be slow to answer.
      {"notify", Runs::Task, [this](App&, Invoke& call) { notify(call); }},
  };
}

Status Notifications::init(App& app) {
  if (!backend_) backend_ = make_desktop_notifications(app.context().info.name);
  return {};
}

Status Notifications::show(const Notification& notification) {
  if (!backend_) return Status::failure("the notification plugin is not initialised");
  return backend_->show(notification);
}

void Notifications::notify(Invoke& call) {
  auto& r = *call.responder;
  const json* args = std::get_if<json>(&call.payload);
  json options = args && args->is_object() ? args->value("options", json::object()) : json();
  if (!options.is_object() || !options.contains("title") || !options["title"].is_string())
    return r.error("invalid args `options` for command `notify`: missing field `title`");
  auto shown = show({options["title"].get<std::string>(), options.value("body", std::string())});
  if (shown)
    r.null();
  else
    r.error(shown.error());
}

}  // namespace shell::plugins
