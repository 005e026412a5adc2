#pragma once
// Proving a stored key by listing the provider's models with it.
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "providers/provider.hpp"
#include "secrets.hpp"

namespace app_lib::providers {

struct KeyCheck {
  bool ok = false;
  /// "no_key", "unreachable", "billing", "rejected" or "status:<status>".
  std::optional<std::string> detail;
  std::vector<std::string> models;

  static KeyCheck fail(std::string detail);
  nlohmann::ordered_json to_json() const;
};

/// The model ids of a model-list answer, in its order, valid ids only.
std::vector<std::string> model_ids(Provider provider, const json& answer);

/// Lists the provider's models with its stored key; an error only when the keychain fails.
shell::Result<KeyCheck> key_check(Provider provider, secrets::Secrets& secrets,
                                  const Endpoints& endpoints = Endpoints::fixed(),
                                  std::chrono::milliseconds timeout = std::chrono::seconds(15));

/// Lists the provider's models with a key that is not stored, so that a key can be tried before
/// it replaces a working one. The key is trimmed and held to the keychain's limits first.
shell::Result<KeyCheck> candidate_check(
    Provider provider, const std::string& key, const Endpoints& endpoints = Endpoints::fixed(),
    std::chrono::milliseconds timeout = std::chrono::seconds(15));

/// The command: runs as a task, the request on the network pool. With a `key` argument it tries
/// that key and leaves the keychain as it is.
void ai_key_check(shell::Invoke& call);
void ai_key_check(shell::Invoke& call, secrets::Secrets& secrets, const Endpoints& endpoints,
                  std::chrono::milliseconds timeout);

}  // namespace app_lib::providers
