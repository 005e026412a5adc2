// The real application plus a few commands that only the end-to-end tests call.
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "args.hpp"
#include "canvas/transport.hpp"
#include "claude/stream.hpp"
#include "lib.hpp"
#include "providers/check.hpp"
#include "support/test_pki.hpp"

namespace {

// The provider commands pointed at a local mock provider, whose address the test passes as
// `base`; the app's own commands only ever reach the providers' public servers.
bool provider_commands(shell::Invoke& call) {
  if (call.command != "test_ai_key_check" && call.command != "test_claude_stream") return false;
  auto base = app_lib::args::get<std::string>(call, "base");
  if (!base) return call.responder->error(base.error()), true;
  const std::string& b = base.value();
  app_lib::providers::Endpoints local({b, b, b, b});
  if (call.command == "test_ai_key_check") {
    app_lib::providers::ai_key_check(call, app_lib::secrets::keychain(), local,
                                     std::chrono::seconds(15));
  } else {
    app_lib::claude::claude_stream(call, app_lib::secrets::keychain(), local,
                                   std::chrono::seconds(600));
  }
  return true;
}

bool test_commands(shell::Invoke& call) {
  if (provider_commands(call)) return true;
  if (call.command == "test_echo") {
    if (auto* j = std::get_if<shell::json>(&call.payload))
      call.responder->json(*j);
    else
      call.responder->bytes(std::get<shell::Bytes>(call.payload));
    return true;
  }
  if (call.command == "test_bytes") {
    auto n = app_lib::args::get<std::uint64_t>(call, "size");
    if (!n) return call.responder->error(n.error()), true;
    shell::Bytes out(n.value());
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<std::uint8_t>(i * 31 + 7);
    call.responder->bytes(std::move(out));
    return true;
  }
  if (call.command == "test_channel") {
    auto count = app_lib::args::get<std::uint32_t>(call, "count");
    if (!count) return call.responder->error(count.error()), true;
    auto channel = app_lib::args::channel(call, "onEvent");
    if (!channel) return call.responder->error(channel.error()), true;
    auto owned = std::make_shared<shell::Invoke>(std::move(call));
    std::uint32_t n = count.value();
    shell::Channel ch = channel.value();
    owned->app->runtime().spawn([owned, n, ch] {
      for (std::uint32_t i = 0; i < n; ++i) ch.send({{"seq", i}});
      ch.send({{"done", true}});
      owned->responder->null();
    });
    return true;
  }
  if (call.command == "test_emit") {
    auto event = app_lib::args::get<std::string>(call, "event");
    if (!event) return call.responder->error(event.error()), true;
    call.app->emit(event.value(), {{"from", "back end"}});
    call.responder->null();
    return true;
  }
  // Makes a CA and a server identity for the named hosts, which the learning-platform clients
  // then reach on 127.0.0.1 at the port; the test serves the platform with the identity.
  if (call.command == "test_canvas_platform") {
    auto port = app_lib::args::get<std::uint32_t>(call, "port");
    if (!port) return call.responder->error(port.error()), true;
    auto hosts = app_lib::args::get<std::vector<std::string>>(call, "hosts");
    if (!hosts) return call.responder->error(hosts.error()), true;
    auto pki = lumora::testing::make_test_pki(hosts.value());
    app_lib::canvas::TestTransport transport{pki.ca_pem, {}};
    for (const auto& host : hosts.value())
      transport.loopback_hosts.emplace_back(host, static_cast<std::uint16_t>(port.value()));
    app_lib::canvas::use_test_transport(std::move(transport));
    call.responder->json({{"cert", pki.server_cert_pem}, {"key", pki.server_key_pem}});
    return true;
  }
  // Puts the main window away the way the tray does, so a test can see it brought back.
  if (call.command == "test_hide_main") {
    if (auto main = call.app->window("main")) main->hide();
    call.responder->null();
    return true;
  }
  if (call.command == "test_exit") {
    call.responder->null();
    call.app->exit(0);
    return true;
  }
  return false;
}

// A test that serves its own update site names it in the environment: the manifest's address,
// its signing key and the file of its certificate authority.
std::optional<app_lib::TestUpdateSite> update_site_from_env() {
  const char* endpoint = std::getenv("LUMORA_E2E_UPDATE_ENDPOINT");
  const char* pubkey = std::getenv("LUMORA_E2E_UPDATE_PUBKEY");
  const char* authority = std::getenv("LUMORA_E2E_UPDATE_AUTHORITY");
  if (!endpoint || !pubkey || !authority) return std::nullopt;
  std::ifstream in(authority, std::ios::binary);
  std::string pem((std::istreambuf_iterator<char>(in)), {});
  return app_lib::TestUpdateSite{endpoint, pubkey, pem};
}

}  // namespace

int main(int argc, char** argv) {
  // A test host never reaches a real learning platform, whatever a test sets.
  app_lib::canvas::use_test_transport({});
  app_lib::run_with(argc, argv, &test_commands, update_site_from_env());
}
