/*
 * Builds the module's HTTP client settings from the shared ones, narrowing them to loopback once a
 * test transport is installed. One mutex guards that transport, so replacing it cannot overlap a
 * builder reading its roots and hosts.
 */
#include "canvas/transport.hpp"

#include <mutex>
#include <optional>

namespace app_lib::canvas {
namespace {

std::mutex lock;
std::optional<TestTransport> installed;

}  // namespace

void use_test_transport(TestTransport transport) {
  std::lock_guard hold(lock);
  installed = std::move(transport);
}

net::ClientBuilder client_builder() {
  net::ClientBuilder builder = net::client_builder();
  std::lock_guard hold(lock);
  if (!installed) return builder;
  builder.loopback_only();
  if (!installed->roots_pem.empty()) builder.test_roots(installed->roots_pem);
  for (const auto& [host, port] : installed->loopback_hosts)
    builder.resolve(host, port, {"127.0.0.1"});
  return builder;
}

}  // namespace app_lib::canvas
