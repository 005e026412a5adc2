/*
 * Answers permission questions by searching a plugin's operation table from the top at each call,
 * so results keep the table's order.
 */
#include "plugin.hpp"

#include <algorithm>

namespace shell {

const Operation* Plugin::operation(std::string_view name) const {
  for (const auto& row : operations())
    if (row.name == name) return &row;
  return nullptr;
}

std::string Plugin::permission_for(std::string_view operation_name) const {
  // Both a row without its own permission and an unknown name fall through to the derived one.
  if (const Operation* row = operation(operation_name); row && !row->permission.empty())
    return row->permission;
  return permission_prefix() + ":allow-" + dashed(std::string(operation_name));
}

std::vector<std::string> Plugin::permissions() const {
  std::vector<std::string> out;
  for (const auto& row : operations()) {
    auto p = permission_for(row.name);
    // Rows may share one permission, which is then listed once.
    if (std::find(out.begin(), out.end(), p) == out.end()) out.push_back(std::move(p));
  }
  return out;
}

std::vector<std::string> Plugin::default_permissions() const {
  std::vector<std::string> out;
  for (const auto& row : operations()) {
    if (row.grant != Grant::ByDefault) continue;
    auto p = permission_for(row.name);
    if (std::find(out.begin(), out.end(), p) == out.end()) out.push_back(std::move(p));
  }
  return out;
}

}  // namespace shell
