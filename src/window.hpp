#pragma once
#include <functional>
#include <string>

#include "shell/app.hpp"

namespace app_lib::window {

/// The system's default handler for a URL; replaceable so tests can watch what would open.
using Opener = std::function<shell::Status(const std::string& url)>;
void set_opener(Opener opener);
/// Hands the URL to the desktop's default handler (xdg-open, no shell, never waited on).
shell::Status open_with_desktop(const std::string& url);

/// True when the URL is one of the application's own pages.
bool is_app_origin(const std::string& url, bool development);

/// Opens https and mailto links with the default handler; refuses and logs anything else.
void open_externally(shell::App& app, const std::string& url);

/// Installs the navigation and new-window handlers on a window builder.
shell::WindowBuilder attach_handlers(shell::App& app, shell::WindowBuilder builder);

/// Builds the main window from the configuration's window entry "main".
shell::Status build_main(shell::App& app);

}  // namespace app_lib::window
