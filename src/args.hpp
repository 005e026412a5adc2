#pragma once
// The commands read their arguments with the shell's one reader.
#include "shell/args.hpp"

namespace app_lib::args {

using namespace shell::args;
using shell::json;

}  // namespace app_lib::args
