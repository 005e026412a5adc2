#pragma once
// Certificates made for one test run: a CA of its own and a server certificate it signed.
#include <string>
#include <vector>

namespace lumora::testing {

struct TestPki {
  std::string ca_pem;
  /// For 127.0.0.1 and localhost, signed by the CA.
  std::string server_cert_pem;
  std::string server_key_pem;
};

/// The server certificate also names `hosts` and `addresses`, for tests that pin a host name
/// to 127.0.0.1 or reach the server by another address.
TestPki make_test_pki(const std::vector<std::string>& hosts = {},
                      const std::vector<std::string>& addresses = {});

}  // namespace lumora::testing
