// Events from the page: to every web view, or to one window.
#include "../app.hpp"
#include "../args.hpp"
#include "core.hpp"

namespace shell::core {
namespace {

// The event's name and payload, or an answered error.
bool read_event(Invoke& call, const char* op, std::string& event, json& payload) {
  const json& args = object_arguments(call);
  if (!args.contains("event") || !args["event"].is_string()) {
    call.responder->error(std::string("invalid args `event` for command `") + op +
                          "`: expected a string");
    return false;
  }
  event = args["event"];
  payload = args.value("payload", json(nullptr));
  return true;
}

void emit(App& app, Invoke& call) {
  std::string event;
  json payload;
  if (!read_event(call, "emit", event, payload)) return;
  app.emit(event, payload);
  call.responder->null();
}

void emit_to(App& app, Invoke& call) {
  std::string event;
  json payload;
  if (!read_event(call, "emit_to", event, payload)) return;
  auto target = args::maybe_text(call, object_arguments(call), "target");
  if (!target) return call.responder->error(target.error());
  app.emit_to(target.value().value_or(""), event, payload);
  call.responder->null();
}

// The page keeps its own listeners; the shell delivers every event to every web view.
void page_listener(App&, Invoke& call) { call.responder->null(); }

}  // namespace

std::vector<Operation> event_operations() {
  return {
      {"emit", Runs::AtOnce, &emit, Grant::ByDefault},
      {"emit_to", Runs::AtOnce, &emit_to, Grant::ByDefault},
      {"listen", Runs::AtOnce, &page_listener, Grant::ByDefault},
      {"unlisten", Runs::AtOnce, &page_listener, Grant::ByDefault},
  };
}

}  // namespace shell::core
