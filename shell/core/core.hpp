#pragma once
// The shell's own modules: reached as "plugin:<name>|<operation>" like any plugin, with
// permissions named "core:<name>:allow-<operation>"; "core:default" grants their default rows.
#include <initializer_list>
#include <memory>
#include <vector>

#include "../plugin.hpp"

namespace shell::core {

/// One core module: its name and its operation table.
class Module : public Plugin {
 public:
  Module(std::string name, std::vector<Operation> table)
      : name_(std::move(name)), table_(std::move(table)) {}
  std::string name() const override { return name_; }
  const std::vector<Operation>& operations() const override { return table_; }

 protected:
  std::string permission_prefix() const override { return "core:" + name_; }

 private:
  std::string name_;
  std::vector<Operation> table_;
};

/// Every core module, in the order their names are looked up.
std::vector<std::unique_ptr<Plugin>> modules();

/// Adds rows that "core:default" grants but the shell does not serve: the reading operations a
/// page may expect, answered as not found.
void declare(std::vector<Operation>& table, std::initializer_list<const char*> names);

/// The call's JSON object, or an empty one.
const json& object_arguments(const Invoke& call);

std::vector<Operation> app_operations();
std::vector<Operation> event_operations();
std::vector<Operation> path_operations();
std::vector<Operation> resource_operations();
std::vector<Operation> window_operations();
std::vector<Operation> webview_operations();
std::vector<Operation> image_operations();
std::vector<Operation> menu_operations();
std::vector<Operation> tray_operations();

}  // namespace shell::core
