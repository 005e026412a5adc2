#pragma once
#include <string>
#include <vector>

#include "invoke.hpp"
#include "result.hpp"

namespace shell {

class App;

/// A unit of shell functionality reached by the page as "plugin:<name>|<operation>".
class Plugin {
 public:
  virtual ~Plugin() = default;
  virtual std::string name() const = 0;
  /// Called once, in registration order, when the application is built.
  virtual Status init(App&) { return {}; }
  /// Serves one operation whose permission the shell has already checked. Returns false when
  /// the plugin has no such operation.
  virtual bool handle(App& app, const std::string& operation, Invoke& call) = 0;
  /// The permission that gates an operation: "<name>:allow-<operation>", with dashes for
  /// underscores ("fs:allow-read-text-file").
  virtual std::string permission_for(const std::string& operation) const {
    return name() + ":allow-" + dashed(operation);
  }
  static std::string dashed(std::string operation) {
    for (auto& c : operation)
      if (c == '_') c = '-';
    return operation;
  }
  /// What "<name>:default" grants.
  virtual std::vector<std::string> default_permissions() const { return {}; }
};

}  // namespace shell
