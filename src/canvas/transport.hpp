#pragma once
// The one place where this module's HTTP clients are configured, with the seam through which
// tests point them at a server of their own.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "net.hpp"

namespace app_lib::canvas {

/// What a test hands in: the PEM of its own CA, and the host names (with their ports) that its
/// server on 127.0.0.1 answers for.
struct TestTransport {
  std::string roots_pem;
  std::vector<std::pair<std::string, std::uint16_t>> loopback_hosts;
};

/// Replaces the test transport. From the first call on, every client of this module also
/// refuses to connect anywhere but loopback, for the rest of the process. The application never
/// calls it.
void use_test_transport(TestTransport transport);

/// The shared client configuration, with the test transport when one was handed in.
net::ClientBuilder client_builder();

}  // namespace app_lib::canvas
