#pragma once
#include <string>

namespace shell::gtk {

/// Whether `dri_dir` holds a GPU's render node (`renderD…`), the device a hardware GL driver opens.
bool has_render_node(const std::string& dri_dir);

/// Before the first web view: without a render node, GL is Mesa's software rasterizer, and the
/// web views paint on the CPU instead. A choice already made in the environment stands.
void choose_painter(const std::string& dri_dir = "/dev/dri");

}  // namespace shell::gtk
