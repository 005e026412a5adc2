// Images, menus and the tray: the page may read them by default; the shell serves none of these
// operations to pages (the back end builds the tray itself).
#include "core.hpp"

namespace shell::core {

std::vector<Operation> image_operations() {
  std::vector<Operation> table;
  declare(table, {"new", "from_bytes", "from_path", "rgba", "size"});
  return table;
}

std::vector<Operation> menu_operations() {
  std::vector<Operation> table;
  declare(table, {"new",
                  "append",
                  "prepend",
                  "insert",
                  "remove",
                  "remove_at",
                  "items",
                  "get",
                  "popup",
                  "create_default",
                  "set_as_app_menu",
                  "set_as_window_menu",
                  "set_as_windows_menu_for_nsapp",
                  "set_as_help_menu_for_nsapp",
                  "text",
                  "set_text",
                  "is_enabled",
                  "set_enabled",
                  "set_accelerator",
                  "is_checked",
                  "set_checked",
                  "set_icon"});
  return table;
}

std::vector<Operation> tray_operations() {
  std::vector<Operation> table;
  declare(table, {"new", "get_by_id", "remove_by_id", "set_icon", "set_menu", "set_tooltip",
                  "set_title", "set_visible", "set_temp_dir_path", "set_icon_as_template",
                  "set_icon_with_as_template", "set_show_menu_on_left_click"});
  return table;
}

}  // namespace shell::core
