#include "painter.hpp"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace shell::gtk {

bool has_render_node(const std::string& dri_dir) {
  std::error_code ec;
  for (std::filesystem::directory_iterator it(dri_dir, ec), end; !ec && it != end; it.increment(ec))
    if (it->path().filename().string().rfind("renderD", 0) == 0) return true;
  return false;
}

void choose_painter(const std::string& dri_dir) {
  // Painting through a software GL costs several times what painting on the CPU does: a scrolled
  // list spent about 100 ms of CPU a frame in the rasterizer's threads, and fell behind the screen.
  if (!has_render_node(dri_dir)) ::setenv("WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1", 0);
}

}  // namespace shell::gtk
