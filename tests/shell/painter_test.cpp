/*
 * Calls choose_painter on made-up device folders and checks the environment variable it leaves
 * behind. Every case rebuilds the folder and the variable from nothing, and the value found at the
 * start is put back at the end.
 */
#include "shell/linux/painter.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
constexpr const char* kVar = "WEBKIT_SKIA_ENABLE_CPU_RENDERING";

struct Case {
  const char* name;
  std::vector<const char*> devices;  // entries of the device folder; none: it does not exist
  bool exists;
  std::optional<std::string> before;
  std::optional<std::string> after;
};

TEST(Painter, WebViewsPaintOnTheCpuOnlyWithoutAGpuAndUnlessTheEnvironmentChose) {
  // The process id keeps runs at the same time out of each other's folder.
  const fs::path root =
      fs::temp_directory_path() / ("lumora-painter-" + std::to_string(::getpid()));
  const char* saved = std::getenv(kVar);
  const std::optional<std::string> keep = saved ? std::optional<std::string>(saved) : std::nullopt;
  for (const Case& c : std::initializer_list<Case>{
           {"no device folder", {}, false, std::nullopt, "1"},
           {"only a display node", {"card0"}, true, std::nullopt, "1"},
           {"a render node", {"card0", "renderD128"}, true, std::nullopt, std::nullopt},
           {"chosen already", {}, false, "0", "0"},
       }) {
    SCOPED_TRACE(c.name);
    // Without this, the renderD128 entry of the third case would still be there for the fourth,
    // which expects no folder.
    fs::remove_all(root);
    if (c.exists) {
      fs::create_directories(root);
      // Ordinary one-byte files serve as devices, so the expected results rest on the names alone.
      for (const char* d : c.devices) std::ofstream(root / d).put('\0');
    }
    if (c.before)
      ::setenv(kVar, c.before->c_str(), 1);
    else
      ::unsetenv(kVar);
    shell::gtk::choose_painter(root.string());
    const char* now = std::getenv(kVar);
    EXPECT_EQ(now ? std::optional<std::string>(now) : std::nullopt, c.after);
  }
  fs::remove_all(root);
  if (keep)
    ::setenv(kVar, keep->c_str(), 1);
  else
    ::unsetenv(kVar);
}

}  // namespace
