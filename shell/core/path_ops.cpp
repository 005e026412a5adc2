// The application's named folders, as the page addresses them.
#include "../app.hpp"
#include "../args.hpp"
#include "core.hpp"

namespace shell::core {
namespace {

void resolve_directory(App& app, Invoke& call) {
  // The names the file-system plugin uses.
  const Paths& paths = app.paths();
  // An argument that can't be read is answered with its own message here; one that is merely
  // absent goes on to the lookup below.
  auto directory = args::maybe_text(call, object_arguments(call), "directory");
  if (!directory) return call.responder->error(directory.error());
  std::string dir = directory.value().value_or("");
  // The map holds pointers into the app's Paths, so no path is copied. Names must match exactly:
  // "Home" answers home_dir, "home" is an unknown folder.
  const std::map<std::string, const std::filesystem::path*> named = {
      {"AppData", &paths.data_dir},
      {"AppConfig", &paths.config_dir},
      {"AppCache", &paths.cache_dir},
      {"Document", &paths.document_dir},
      {"Home", &paths.home_dir}};
  auto it = named.find(dir);
  if (it == named.end()) return call.responder->error("unknown folder " + dir);
  call.responder->json(it->second->string());
}

}  // namespace

std::vector<Operation> path_operations() {
  std::vector<Operation> table = {
      {"resolve_directory", Runs::AtOnce, &resolve_directory, Grant::ByDefault},
  };
  // These names get rows with a null handler from declare.
  declare(table, {"resolve", "normalize", "join", "dirname", "extname", "basename", "is_absolute"});
  return table;
}

}  // namespace shell::core
