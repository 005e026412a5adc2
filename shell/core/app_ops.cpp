// The application's own facts: its version, name and identifier.
#include "../app.hpp"
#include "core.hpp"

namespace shell::core {

// Builds a table whose first three handlers ignore the call's arguments and answer at once with a
// string from the app's context. The names passed to declare get rows without a working handler,
// so calling shell_version is answered as not found.
std::vector<Operation> app_operations() {
  std::vector<Operation> table = {
      {"version", Runs::AtOnce,
       [](App& app, Invoke& call) { call.responder->json(app.context().info.version); },
       Grant::ByDefault},
      {"name", Runs::AtOnce,
       [](App& app, Invoke& call) { call.responder->json(app.context().info.name); },
       Grant::ByDefault},
      {"identifier", Runs::AtOnce,
       [](App& app, Invoke& call) { call.responder->json(app.context().info.identifier); },
       Grant::ByDefault},
  };
  declare(table, {"bundle_type", "register_listener", "remove_listener",
                  "supports_multiple_windows", "shell_version"});
  return table;
}

}  // namespace shell::core
