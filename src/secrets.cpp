/*
 * Keeps five known secrets in the desktop keychain through libsecret and answers repeated reads
 * from a cache. A command checks its arguments and calls the process-wide Secrets object, which
 * turns the key into a service and account pair and passes the account to a Store for the blocking
 * call. The cache and a generation counter per key share one mutex, which is free while the store
 * works. A successful write, or a delete the store has answered, then calls forget, so that an
 * overlapping read cannot leave an old value cached.
 */
#include "secrets.hpp"

#include <gio/gio.h>
#include <libsecret/secret.h>

#include <array>
#include <string_view>

#include "args.hpp"
#include "text.hpp"

namespace app_lib::secrets {
namespace {

constexpr std::array<std::string_view, 5> kKeys = {"anthropic_api_key", "openai_api_key",
                                                   "gemini_api_key", "xai_api_key", "canvas_token"};

// Items are found by their attributes alone, whatever schema name another tool gave them.
const SecretSchema* schema() {
  // Static, so the returned pointer stays valid for the whole process. The entry with a null name
  // ends the attribute list.
  static const SecretSchema s = {
      "com.torvinkestly.lumora.Secret",
      SECRET_SCHEMA_DONT_MATCH_NAME,
      {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
       {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
       {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
  };
  return &s;
}

// Not reaching the service, a locked keyring or a dismissed unlock prompt means no access; any
// other failure is the service's own.
bool is_no_access(const GError* e) {
  // In libsecret's own domain only the locked code counts, while every code of the I/O domain
  // does. The error must not be null, since its domain is read directly.
  if (g_error_matches(e, SECRET_ERROR, SECRET_ERROR_IS_LOCKED) || e->domain == G_IO_ERROR)
    return true;
  // Error codes are unique only within their domain, so the switch below has meaning only once the
  // domain is known to be D-Bus.
  if (e->domain != G_DBUS_ERROR) return false;
  switch (e->code) {
    case G_DBUS_ERROR_SERVICE_UNKNOWN:
    case G_DBUS_ERROR_NAME_HAS_NO_OWNER:
    case G_DBUS_ERROR_NO_SERVER:
    case G_DBUS_ERROR_NO_REPLY:
    case G_DBUS_ERROR_TIMEOUT:
    case G_DBUS_ERROR_TIMED_OUT:
    case G_DBUS_ERROR_DISCONNECTED:
    case G_DBUS_ERROR_ACCESS_DENIED:
    case G_DBUS_ERROR_SPAWN_EXEC_FAILED:
    case G_DBUS_ERROR_SPAWN_FAILED:
    case G_DBUS_ERROR_SPAWN_CHILD_EXITED:
    case G_DBUS_ERROR_SPAWN_SERVICE_NOT_FOUND:
      return true;
    default:
      return false;
  }
}

// Takes ownership of the error, which must not be null. The message is copied and the class
// decided before the free, because both read from it; callers must not touch the error afterwards.
std::string describe(GError* error) {
  std::string reason = error->message ? error->message : "unknown error";
  bool no_access = is_no_access(error);
  g_error_free(error);
  if (no_access) return "Couldn't access platform secure storage: " + reason;
  return "Platform secure storage failure: " + reason;
}

class SecretService final : public Store {
 public:
  shell::Result<std::optional<std::string>> read(const std::string& account) override {
    using R = shell::Result<std::optional<std::string>>;
    GError* error = nullptr;
    // The first null means the call cannot be cancelled, and the last one ends the attribute
    // pairs. A null result alone does not tell a missing item from a failure, so the error is
    // tested first.
    SecretValue* value = secret_password_lookup_binary_sync(
        schema(), nullptr, &error, "service", kService, "account", account.c_str(), nullptr);
    if (error) return R::failure(describe(error));
    if (!value) return std::optional<std::string>();
    gsize length = 0;
    const gchar* data = secret_value_get(value, &length);
    // The buffer belongs to the secret value, so the bytes are copied out before the unref. The
    // explicit length keeps any NUL inside them.
    std::string bytes(data, length);
    secret_value_unref(value);
    if (!text::is_utf8(bytes)) return R::failure("Data is not UTF-8 encoded");
    return std::optional<std::string>(std::move(bytes));
  }

  shell::Status write(const std::string& account, const std::string& value) override {
    GError* error = nullptr;
    std::string label = std::string(kService) + ": " + account;
    // Stored with its length, so that a value holding a NUL character is not cut short.
    SecretValue* data =
        secret_value_new(value.data(), static_cast<gssize>(value.size()), "text/plain");
    // Service and account identify the item, so a second write for the same account replaces the
    // first. The label is only for display and plays no part in lookups.
    secret_password_store_binary_sync(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), data,
                                      nullptr, &error, "service", kService, "account",
                                      account.c_str(), nullptr);
    // Released before the error test, so that both outcomes free it.
    secret_value_unref(data);
    if (error) return shell::Status::failure(describe(error));
    return {};
  }

  shell::Status remove(const std::string& account) override {
    GError* error = nullptr;
    // A false return without an error just means that nothing matched. Only the error is looked
    // at, which makes deleting a missing item succeed.
    secret_password_clear_sync(schema(), nullptr, &error, "service", kService, "account",
                               account.c_str(), nullptr);
    if (error) return shell::Status::failure(describe(error));
    return {};
  }
};

}  // namespace

std::unique_ptr<Store> secret_service() { return std::make_unique<SecretService>(); }

shell::Result<Entry> entry(const std::string& key) {
  for (auto known : kKeys)
    if (key == known) return Entry{kService, key};
  return shell::Result<Entry>::failure("Unknown secret key");
}

shell::Result<std::optional<std::string>> Secrets::get(const std::string& key) {
  using R = shell::Result<std::optional<std::string>>;
  auto item = entry(key);
  if (!item) return R::failure(item.error());
  std::uint64_t seen;
  {
    std::lock_guard lock(lock_);
    // A hit may be an empty optional: absence is cached too, so a missing secret is not looked up
    // again until forget.
    if (auto hit = cache_.find(key); hit != cache_.end()) return hit->second;
    // A key seen for the first time gets counter 0 here.
    seen = generation_[key];
  }
  // The keychain may wait on the system (an unlock prompt), so no lock is held here.
  auto read = store_->read(item->account);
  // Failures are not cached, so the next call asks the store again, for instance after the keyring
  // was unlocked.
  if (!read) return read;
  std::optional<std::string> result;
  if (read.value()) {
    auto trimmed = text::trim(*read.value());
    if (!trimmed.empty()) result = std::string(trimmed);
  }
  {
    std::lock_guard lock(lock_);
    // Example: this read saw 0, a write finished meanwhile and forget made it 1. The values
    // differ, so the result goes to this caller but not into the cache.
    if (generation_[key] == seen) cache_[key] = result;
  }
  return result;
}

void Secrets::forget(const std::string& key) {
  std::lock_guard lock(lock_);
  cache_.erase(key);
  ++generation_[key];
}

shell::Status Secrets::secret_set(const std::string& key, const std::string& value) {
  auto trimmed = text::trim(value);
  if (trimmed.empty()) return shell::Status::failure(kEmptyValue);
  // Counted in bytes after trimming: 512 pass and 513 fail, and a character outside ASCII uses
  // more than one.
  if (trimmed.size() > kMaxValueBytes) return shell::Status::failure(kValueTooLong);
  auto item = entry(key);
  if (!item) return shell::Status::failure(item.error());
  auto written = store_->write(item->account, std::string(trimmed));
  if (!written) return written;
  // Must follow the write. Done earlier, a read starting in between could fetch the old value
  // under the new generation and cache it.
  forget(key);
  return {};
}

shell::Status Secrets::secret_delete(const std::string& key) {
  auto item = entry(key);
  if (!item) return shell::Status::failure(item.error());
  auto removed = store_->remove(item->account);
  // Runs even when the removal failed, so the next get asks the store what is really there.
  forget(key);
  return removed;
}

Secrets& keychain() {
  static Secrets secrets(secret_service());
  return secrets;
}

shell::Result<std::optional<std::string>> get(const std::string& key) {
  return keychain().get(key);
}

void forget(const std::string& key) { keychain().forget(key); }

shell::Status secret_set(const std::string& key, const std::string& value) {
  return keychain().secret_set(key, value);
}

shell::Status secret_delete(const std::string& key) { return keychain().secret_delete(key); }

void secret_exists(shell::Invoke& call) {
  auto key = args::get<std::string>(call, "key");
  if (!key) return call.responder->error(key.error());
  auto found = get(key.value());
  if (!found) return call.responder->error(found.error());
  // Only presence is answered. A stored item of nothing but whitespace counts as absent, because
  // get trims it away.
  call.responder->json(found.value().has_value());
}

void secret_set(shell::Invoke& call) {
  auto key = args::get<std::string>(call, "key");
  if (!key) return call.responder->error(key.error());
  auto value = args::get<std::string>(call, "value");
  if (!value) return call.responder->error(value.error());
  auto done = secret_set(key.value(), value.value());
  if (!done) return call.responder->error(done.error());
  call.responder->null();
}

void secret_delete(shell::Invoke& call) {
  auto key = args::get<std::string>(call, "key");
  if (!key) return call.responder->error(key.error());
  auto done = secret_delete(key.value());
  if (!done) return call.responder->error(done.error());
  call.responder->null();
}

}  // namespace app_lib::secrets
