/*
 * Collects the operation tables of the core modules into one plugin list, and holds two helpers
 * for those tables: one adds rows without a handler, the other reads a call's JSON arguments.
 */
#include "core.hpp"

namespace shell::core {

std::vector<std::unique_ptr<Plugin>> modules() {
  std::vector<std::unique_ptr<Plugin>> out;
  auto add = [&](const char* name, std::vector<Operation> table) {
    out.push_back(std::make_unique<Module>(name, std::move(table)));
  };
  add("app", app_operations());
  add("event", event_operations());
  add("image", image_operations());
  add("menu", menu_operations());
  add("path", path_operations());
  add("resources", resource_operations());
  add("tray", tray_operations());
  add("webview", webview_operations());
  add("window", window_operations());
  return out;
}

void declare(std::vector<Operation>& table, std::initializer_list<const char*> names) {
  for (const char* n : names) table.push_back({n, Runs::AtOnce, nullptr, Grant::ByDefault});
}

// The reference points into the call's payload or to a shared empty object, which stands in for
// raw bytes and for JSON that is no object.
const json& object_arguments(const Invoke& call) {
  static const json empty = json::object();
  if (auto* j = std::get_if<json>(&call.payload); j && j->is_object()) return *j;
  return empty;
}

}  // namespace shell::core
