#pragma once
// The file-system plugin: the pages' file operations, each checked against the scope.
#include <memory>

#include "../../plugin.hpp"
#include "scope.hpp"
#include "watcher.hpp"

namespace shell::plugins::fs {

class FsPlugin : public Plugin {
 public:
  FsPlugin();
  std::string name() const override { return "fs"; }
  /// Builds the scope from the capabilities' "fs" entries and the application's folders.
  Status init(App& app) override;
  const std::vector<Operation>& operations() const override { return table_; }

  /// The one scope of the plugin, shared with the dialogs (which add to it) and the store.
  Scope& scope() { return *scope_; }
  /// The watch thread, started with the first watch.
  Watcher& watcher();

 private:
  std::vector<Operation> table_;
  std::unique_ptr<Scope> scope_;
  std::mutex watcher_lock_;
  std::unique_ptr<Watcher> watcher_;  // started with the first watch
};

std::unique_ptr<Plugin> make();

/// The registered file-system plugin, or null.
FsPlugin* find(const App& app);

/// The variables of the scope for an application's folders.
Variables variables_of(const App& app);

}  // namespace shell::plugins::fs
