#pragma once
// The file-system plugin: the pages' file operations, each checked against the scope.
#include <memory>

#include "../../plugin.hpp"
#include "scope.hpp"
#include "watcher.hpp"

namespace shell::plugins::fs {

class FsPlugin : public Plugin {
 public:
  std::string name() const override { return "fs"; }
  /// Builds the scope from the capabilities' "fs" entries and the application's folders.
  Status init(App& app) override;
  bool handle(App& app, const std::string& operation, Invoke& call) override;

  /// The one scope of the plugin, shared with the dialogs (which add to it) and the store.
  Scope& scope() { return *scope_; }
  /// The watch thread, started with the first watch.
  Watcher& watcher();

 private:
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
