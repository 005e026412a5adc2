#pragma once
// The plugins read their arguments with the shell's one reader.
#include "../args.hpp"

namespace shell::plugins {

using args::arguments;
using args::flag;
using args::invalid;
using args::maybe_number;
using args::maybe_text;
using args::number;
using args::operation_of;
using args::options;
using args::text;

}  // namespace shell::plugins
