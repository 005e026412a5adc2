#include "setup.hpp"

#include "window.hpp"

namespace app_lib::setup {

shell::Status setup(shell::App& app) { return window::build_main(app); }

}  // namespace app_lib::setup
