// The handles a page holds: closing one.
#include "../app.hpp"
#include "core.hpp"

namespace shell::core {
namespace {

void close(App& app, Invoke& call) {
  const json& args = object_arguments(call);
  auto& r = *call.responder;
  // The order matters: operator[] on a const object needs the key to exist. 7 passes; 7.5, "7" and
  // -1 are refused before the unsigned conversion.
  if (!args.contains("rid") || !args["rid"].is_number_integer() || args["rid"].get<double>() < 0)
    return r.error("invalid args `rid` for command `close`: expected a resource id");
  // The label is the calling web view's, not an argument.
  if (!app.resources().close(call.label, args["rid"].get<std::uint64_t>()))
    return r.error("resource not found");
  r.null();
}

}  // namespace

std::vector<Operation> resource_operations() {
  return {{"close", Runs::AtOnce, &close, Grant::ByDefault}};
}

}  // namespace shell::core
