#pragma once
// Keeps the file-system scope's run-time grants across launches.
#include <filesystem>
#include <memory>
#include <mutex>

#include "../../plugin.hpp"

namespace shell::plugins::fs {
class Scope;
}

namespace shell::plugins::persisted_scope {

/// The file of grants, in the application data folder; no web view may reach it.
inline constexpr const char* kFileName = "persisted-scope.json";

class PersistedScopePlugin : public Plugin {
 public:
  std::string name() const override { return "persisted-scope"; }
  /// Restores the saved grants into the file-system scope and rewrites the file on each change.
  Status init(App& app) override;
  /// Pages reach the grants only through the dialogs; the plugin has no operations.
  const std::vector<Operation>& operations() const override {
    static const std::vector<Operation> none;
    return none;
  }

 private:
  void save();

  std::filesystem::path file_;
  std::mutex save_lock_;
  fs::Scope* scope_ = nullptr;
};

std::unique_ptr<Plugin> make();

}  // namespace shell::plugins::persisted_scope
