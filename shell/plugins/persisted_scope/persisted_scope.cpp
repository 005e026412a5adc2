/*
 * Keeps the file-system scope's grants in a JSON file between launches. At init the saved grants
 * are read and restored into the scope, and from then on each change the scope reports rewrites
 * the whole file. The file-system plugin has to be registered first, since its scope is used
 * directly.
 */
#include "persisted_scope.hpp"

#include <fstream>
#include <sstream>

#include "../../app.hpp"
#include "../../bounded_json.hpp"
#include "../../log.hpp"
#include "../atomic_file.hpp"
#include "../fs/fs.hpp"

namespace shell::plugins::persisted_scope {
namespace {

// A file that cannot be opened, as on a first launch, gives no grants and no warning; one with the
// wrong shape gives a warning. Single bad entries are skipped and the others kept.
std::vector<fs::Grant> read_grants(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return {};
  std::stringstream text;
  text << in.rdbuf();
  json saved = parse_bounded(text.str());
  std::vector<fs::Grant> out;
  if (!saved.is_object() || !saved.contains("grants") || !saved["grants"].is_array()) {
    log::target("shell::persisted_scope")->warn("the saved file grants could not be read");
    return out;
  }
  for (const auto& g : saved["grants"]) {
    if (!g.is_object() || !g.contains("path") || !g["path"].is_string()) continue;
    std::string path = g["path"];
    if (!fs::normalise(path)) continue;
    // Without a "recursive" field the grant covers the narrower, non-recursive case.
    out.push_back({path, g.value("recursive", false)});
  }
  return out;
}

}  // namespace

Status PersistedScopePlugin::init(App& app) {
  auto* files = fs::find(app);
  if (!files) return Status::failure("the file-system plugin must be registered first");
  scope_ = &files->scope();
  file_ = app.paths().data_dir / kFileName;
  // Restoring comes before on_change, so save() is not yet hooked up while the saved grants are
  // loaded.
  scope_->restore(read_grants(file_));
  // The file is rewritten before the pick that caused it is answered, so a grant is never lost
  // to a quit right after.
  scope_->on_change([this] { save(); });
  return {};
}

void PersistedScopePlugin::save() {
  // The grants are read inside the lock, so of two overlapping saves the later one writes the
  // newer list.
  std::lock_guard lock(save_lock_);
  json grants = json::array();
  for (const auto& g : scope_->grants())
    grants.push_back({{"path", g.path}, {"recursive", g.recursive}});
  json file = {{"grants", grants}};
  if (auto s = write_atomically(file_, file.dump(2)); !s)
    log::target("shell::persisted_scope")->warn("couldn't save the file grants: {}", s.error());
}

std::unique_ptr<Plugin> make() { return std::make_unique<PersistedScopePlugin>(); }

}  // namespace shell::plugins::persisted_scope
