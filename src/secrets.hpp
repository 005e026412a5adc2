#pragma once
// The student's keys and token in the desktop keychain. No command answers a value and nothing
// of a secret is logged.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "shell/invoke.hpp"
#include "shell/result.hpp"

namespace app_lib::secrets {

/// The keychain service that holds every item.
inline constexpr const char* kService = "Lumora";

/// A value holds 1 to this many bytes after trimming.
inline constexpr std::size_t kMaxValueBytes = 512;
inline constexpr const char* kEmptyValue = "Secret value must not be empty";
inline constexpr const char* kValueTooLong = "Secret value is too long (max 512 bytes)";

/// The keychain behind the secrets: one generic password item per account of the service.
/// Error texts are the keychain's own and reach the student unchanged.
class Store {
 public:
  virtual ~Store() = default;
  /// The item's data, nothing when there is no such item, or the failure text.
  virtual shell::Result<std::optional<std::string>> read(const std::string& account) = 0;
  /// Creates the item or replaces its data.
  virtual shell::Status write(const std::string& account, const std::string& value) = 0;
  /// Deletes the item; a missing item is no failure.
  virtual shell::Status remove(const std::string& account) = 0;
};

/// The desktop's Secret Service, through libsecret.
std::unique_ptr<Store> secret_service();

/// A keychain item handle: service and account.
struct Entry {
  std::string service;
  std::string account;
};

/// The handle for one of the five keys, or "Unknown secret key".
shell::Result<Entry> entry(const std::string& key);

/// The secrets over one store, with a cache of what was read.
class Secrets {
 public:
  explicit Secrets(std::unique_ptr<Store> store) : store_(std::move(store)) {}

  /// The trimmed value, nothing when none is stored, or the failure text.
  shell::Result<std::optional<std::string>> get(const std::string& key);
  /// Drops what the cache holds for the key.
  void forget(const std::string& key);
  /// Stores the trimmed value (1 to 512 bytes).
  shell::Status secret_set(const std::string& key, const std::string& value);
  /// Removes the secret; one that was never stored is no failure.
  shell::Status secret_delete(const std::string& key);

 private:
  std::unique_ptr<Store> store_;
  std::mutex lock_;
  std::map<std::string, std::optional<std::string>> cache_;
  // Bumped by every forget, so that a read which began before a write cannot cache what it saw.
  std::map<std::string, std::uint64_t> generation_;
};

/// The process-wide secrets on the desktop's keychain.
Secrets& keychain();

// The operations of the process-wide secrets, for every reader and writer of the back end.
shell::Result<std::optional<std::string>> get(const std::string& key);
void forget(const std::string& key);
shell::Status secret_set(const std::string& key, const std::string& value);
shell::Status secret_delete(const std::string& key);

// The commands; each runs at once and never answers a value.
void secret_exists(shell::Invoke& call);
void secret_set(shell::Invoke& call);
void secret_delete(shell::Invoke& call);

}  // namespace app_lib::secrets
