#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "invoke.hpp"
#include "result.hpp"

namespace shell {

class App;

/// How an operation runs: on the thread that received the call, or as a task with the call moved
/// into it: file and process work on the blocking pool, network waits on the network pool.
enum class Runs { AtOnce, Task, NetworkTask };

/// Whether "<plugin>:default" grants an operation's permission.
enum class Grant { Asked, ByDefault };

/// One row of a plugin's operation table.
struct Operation {
  std::string name;
  Runs runs = Runs::AtOnce;
  /// Empty for an operation whose permission exists but which the shell does not serve: a call
  /// that is allowed is answered as not found.
  std::function<void(App&, Invoke&)> body;
  Grant grant = Grant::Asked;
  /// Empty: "<plugin>:allow-<operation>", with dashes for underscores ("fs:allow-read-file").
  std::string permission;
};

/// A unit of shell functionality reached by the page as "plugin:<name>|<operation>". Its table
/// names every operation once; its permissions are derived from the table.
class Plugin {
 public:
  virtual ~Plugin() = default;
  virtual std::string name() const = 0;
  /// Called once, in registration order, when the application is built.
  virtual Status init(App&) { return {}; }
  /// The operations; the shell checks a row's permission before it runs the row's body.
  virtual const std::vector<Operation>& operations() const = 0;

  /// The row of an operation, or null.
  const Operation* operation(std::string_view name) const;
  /// The permission that gates an operation; for a name with no row, the one it would have, so
  /// a refusal names what would have to be granted.
  std::string permission_for(std::string_view operation) const;
  /// Every permission the table names.
  std::vector<std::string> permissions() const;
  /// What "<name>:default" grants.
  std::vector<std::string> default_permissions() const;

  static std::string dashed(std::string operation) {
    for (auto& c : operation)
      if (c == '_') c = '-';
    return operation;
  }

 protected:
  /// What the plugin's permission names start with; the shell's own modules use "core:<name>".
  virtual std::string permission_prefix() const { return name(); }
};

}  // namespace shell
