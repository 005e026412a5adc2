#pragma once
#include <functional>
#include <optional>
#include <string>

#include "shell/app.hpp"

namespace app_lib {

/// Assembles the application and runs the event loop; returns only when the process exits.
[[noreturn]] void run(int argc, char** argv);

/// The builder with every plugin and hook of the application, in their order. A test host may
/// name an extra certificate authority (PEM) that the updater trusts for its own update site.
shell::Builder make_builder(const std::string& updater_test_authority = {});

/// Builds the context on a thread of its own with an 8 MiB stack, as start-up does.
shell::Context build_context_on_big_stack();

/// Extra command handling, for test hosts only; consulted after the application's own table.
using ExtraCommands = std::function<bool(shell::Invoke&)>;
[[noreturn]] void run_with(int argc, char** argv, ExtraCommands extra);

/// A test's own update site on the loopback: its manifest address, the test's signing key
/// (base64 of the public-key file) and the authority of its HTTPS certificate. The signature
/// check stays on; only test hosts pass one, so an installed app keeps its compiled-in site.
struct TestUpdateSite {
  std::string endpoint;
  std::string pubkey;
  std::string authority_pem;
};
[[noreturn]] void run_with(int argc, char** argv, ExtraCommands extra,
                           std::optional<TestUpdateSite> site);

}  // namespace app_lib
