// Secrets against a real Secret Service: run under scripts/with-keyring.sh, which starts a
// private session bus with its own gnome-keyring. The unavailable case runs with a bus address
// that leads nowhere.
#include <gtest/gtest.h>
#include <libsecret/secret.h>

#include "config/app_config.hpp"
#include "lib.hpp"
#include "secrets.hpp"
#include "shell/testing/test_platform.hpp"
#include "support/temp_home.hpp"

namespace {

using shell::json;

// DONT_MATCH_NAME leaves the schema name out of the search, so this foreign name still finds items
// that were saved under another one: service and account alone decide. The attribute list ends at
// the null name, and the static storage keeps the returned pointer valid after the call.
const SecretSchema* any_schema() {
  static const SecretSchema s = {"org.example.Other",
                                 SECRET_SCHEMA_DONT_MATCH_NAME,
                                 {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                  {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                  {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}}};
  return &s;
}

// What the keychain holds for the account, read past our module.
std::optional<std::string> raw_item(const std::string& account) {
  GError* error = nullptr;
  // The attributes are name and value pairs that must end with a null. A null result can mean
  // either no such item or a failed lookup, and only the error tells the two apart.
  SecretValue* v = secret_password_lookup_binary_sync(
      any_schema(), nullptr, &error, "service", "Lumora", "account", account.c_str(), nullptr);
  // A failed lookup marks the test as failed but still goes on, so the error is freed and the
  // caller gets nullopt.
  EXPECT_EQ(error, nullptr) << (error ? error->message : "");
  if (error) g_error_free(error);
  if (!v) return std::nullopt;
  gsize n = 0;
  const gchar* data = secret_value_get(v, &n);
  // Built from pointer and length, so a NUL inside the secret survives. The bytes must be copied
  // before the unref below, which may free them.
  std::string out(data, n);
  secret_value_unref(v);
  return out;
}

// Stores bytes as another program might, bypassing our module and its cache.
void store_raw(const std::string& account, const std::string& bytes) {
  GError* error = nullptr;
  // The explicit length lets tests store NULs and bytes that are not text; a length of -1 would
  // make libsecret stop at the first NUL.
  SecretValue* v = secret_value_new(bytes.data(), static_cast<gssize>(bytes.size()), "text/plain");
  secret_password_store_binary_sync(any_schema(), SECRET_COLLECTION_DEFAULT, "other program", v,
                                    nullptr, &error, "service", "Lumora", "account",
                                    account.c_str(), nullptr);
  secret_value_unref(v);
  ASSERT_EQ(error, nullptr) << (error ? error->message : "");
  // Drops what the module remembers for this account, so its next read has to ask the keychain and
  // sees the bytes just stored.
  app_lib::secrets::forget(account);
}

// Each test gets a new app and home directory, but the keychain outlives them and is shared by the
// whole run. That is why the tests work on different accounts. The home is declared before the
// app, so it exists first and is destroyed last.
class Keyring : public ::testing::Test {
 protected:
  void SetUp() override {
    auto made =
        shell::testing::make_test_app(app_lib::make_builder(), app_lib::config::generate_context());
    app = std::move(made.app);
    platform = made.platform;
  }
  shell::testing::CallResult call(const char* command, json args) {
    return shell::testing::call(*app, *platform, command, std::move(args));
  }
  lumora::testing::TempHome home;
  std::unique_ptr<shell::App> app;
  shell::testing::TestPlatform* platform = nullptr;
};

TEST_F(Keyring, SetExistsDeleteThroughTheCommands) {
  // This needs a keychain that holds no item for the account yet, so a leftover from an earlier
  // run would fail here.
  EXPECT_EQ(call("secret_exists", {{"key", "openai_api_key"}}).value(), false);
  // White space around the value is cut off before storing: two leading spaces, a trailing space
  // and a newline go, and "sk-real-key" is what raw_item finds.
  auto set = call("secret_set", {{"key", "openai_api_key"}, {"value", "  sk-real-key \n"}});
  ASSERT_FALSE(set.is_error()) << set.error();
  EXPECT_TRUE(set.value().is_null());
  EXPECT_EQ(raw_item("openai_api_key"), "sk-real-key");
  EXPECT_EQ(call("secret_exists", {{"key", "openai_api_key"}}).value(), true);

  // Replacing keeps one item per account.
  ASSERT_FALSE(call("secret_set", {{"key", "openai_api_key"}, {"value", "sk-second"}}).is_error());
  EXPECT_EQ(raw_item("openai_api_key"), "sk-second");
  // Reads through the module as well, since a cache still holding "sk-real-key" would not show in
  // the raw item.
  EXPECT_EQ(app_lib::secrets::get("openai_api_key").value(), "sk-second");

  // A NUL character is part of the value, not its end.
  ASSERT_FALSE(
      call("secret_set", {{"key", "openai_api_key"}, {"value", std::string("sk\0tail", 7)}})
          .is_error());
  EXPECT_EQ(raw_item("openai_api_key"), std::string("sk\0tail", 7));

  auto del = call("secret_delete", {{"key", "openai_api_key"}});
  ASSERT_FALSE(del.is_error()) << del.error();
  EXPECT_TRUE(del.value().is_null());
  EXPECT_EQ(raw_item("openai_api_key"), std::nullopt);
  EXPECT_EQ(call("secret_exists", {{"key", "openai_api_key"}}).value(), false);
  // Deleting an item that is already gone succeeds with null, just like the first delete.
  EXPECT_TRUE(call("secret_delete", {{"key", "openai_api_key"}}).value().is_null());
}

TEST_F(Keyring, UnknownKeysNeverReachTheKeychain) {
  // Keys are compared with case: "canvas_token" is accepted in a later test, while this upper-case
  // form is not.
  EXPECT_EQ(call("secret_exists", {{"key", "CANVAS_TOKEN"}}).error(), "Unknown secret key");
  EXPECT_EQ(call("secret_set", {{"key", "github"}, {"value", "x"}}).error(), "Unknown secret key");
  // The error text alone would not prove that nothing was written, so the keychain itself is
  // asked.
  EXPECT_EQ(raw_item("github"), std::nullopt);
}

TEST_F(Keyring, AnItemOfWhiteSpaceReadsAsAbsent) {
  // Trimming happens on reading too, because another program may have stored the bytes untrimmed.
  // Here nothing is left after it, which counts as no secret, while "\txai-key  " below gives
  // "xai-key".
  store_raw("xai_api_key", " \t\n ");
  EXPECT_EQ(call("secret_exists", {{"key", "xai_api_key"}}).value(), false);
  store_raw("xai_api_key", "\txai-key  ");
  EXPECT_EQ(app_lib::secrets::get("xai_api_key").value(), "xai-key");
}

TEST_F(Keyring, AnItemThatIsNotUtf8IsAnErrorAndIsNotCached) {
  // The length of 6 covers four letters and the two bytes FF and FE, neither of which can occur in
  // UTF-8.
  store_raw("gemini_api_key", std::string("AIza\xFF\xFE", 6));
  EXPECT_EQ(call("secret_exists", {{"key", "gemini_api_key"}}).error(),
            "Data is not UTF-8 encoded");
  store_raw("gemini_api_key", "AIza-fine");
  EXPECT_EQ(call("secret_exists", {{"key", "gemini_api_key"}}).value(), true);
  ASSERT_FALSE(call("secret_delete", {{"key", "gemini_api_key"}}).is_error());
}

TEST_F(Keyring, ItemsAreFoundByServiceAndAccountAlone) {
  // This item carries another schema name and label than the module's own, yet both get and
  // secret_delete have to reach it.
  store_raw("canvas_token", "7~token-from-elsewhere");
  EXPECT_EQ(app_lib::secrets::get("canvas_token").value(), "7~token-from-elsewhere");
  ASSERT_FALSE(call("secret_delete", {{"key", "canvas_token"}}).is_error());
  EXPECT_EQ(raw_item("canvas_token"), std::nullopt);
}

// Runs with DBUS_SESSION_BUS_ADDRESS pointing at no bus.
TEST_F(Keyring, UnavailableServiceIsReportedInTheKeychainsWords) {
  // Only this opening is fixed. The reason that follows it comes from the system and may differ
  // between machines.
  const std::string prefix = "Couldn't access platform secure storage: ";
  auto exists = call("secret_exists", {{"key", "anthropic_api_key"}});
  ASSERT_TRUE(exists.is_error());
  // rfind with position 0 can match only at the start, so this is a starts-with test. The size
  // check below makes sure some reason follows the prefix.
  EXPECT_EQ(exists.error().rfind(prefix, 0), 0u) << exists.error();
  EXPECT_GT(exists.error().size(), prefix.size());
  auto set = call("secret_set", {{"key", "anthropic_api_key"}, {"value", "sk-ant"}});
  ASSERT_TRUE(set.is_error());
  EXPECT_EQ(set.error().rfind(prefix, 0), 0u) << set.error();
  auto del = call("secret_delete", {{"key", "anthropic_api_key"}});
  ASSERT_TRUE(del.is_error());
  EXPECT_EQ(del.error().rfind(prefix, 0), 0u) << del.error();
  // Failures are not cached: the next read asks again and fails again.
  EXPECT_TRUE(call("secret_exists", {{"key", "anthropic_api_key"}}).is_error());
}

}  // namespace
