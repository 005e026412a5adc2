/*
 * Checks how Secrets trims and limits values, refuses unknown keys and caches what it reads from a
 * Store. Most tests go through a fixture whose Store lives in memory, counts its calls and fails
 * on demand, so the counts tell whether an answer came from the cache or from the store. One test
 * runs a read on a second thread and holds it open across a write or delete. The last tests look
 * at the key table directly and at the commands as the app runs them, where arguments are read
 * before any value or key is judged.
 */
#include "secrets.hpp"

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <future>
#include <map>
#include <utility>

#include "config/app_config.hpp"
#include "lib.hpp"
#include "shell/testing/test_platform.hpp"
#include "support/temp_home.hpp"

namespace {

using app_lib::secrets::Secrets;
using app_lib::secrets::Store;
using shell::json;

// A keychain in memory that counts its calls and fails when told to.
struct FakeStore : Store {
  // Needed because the overlap test reads on one thread while it writes or deletes on another.
  std::mutex lock;
  std::map<std::string, std::string> items;
  // Counted before the failure checks, so failed calls are included.
  int reads = 0, writes = 0, removes = 0;
  // Each stays in force for all later calls of its kind until the test resets it.
  std::optional<std::string> fail_read, fail_write, fail_remove;
  // Runs once, inside the next read after the item was looked up, before the read returns.
  std::function<void()> during_read;

  // The item is copied under the lock, but the hook runs after the lock is released. A hook may
  // therefore wait for a write from another thread; with the lock still held, both would wait
  // forever.
  shell::Result<std::optional<std::string>> read(const std::string& account) override {
    std::optional<std::string> found;
    std::function<void()> hook;
    {
      std::lock_guard l(lock);
      ++reads;
      if (fail_read) return shell::Result<std::optional<std::string>>::failure(*fail_read);
      if (auto it = items.find(account); it != items.end()) found = it->second;
      // Taking the hook out makes it run once. A read told to fail returns earlier and leaves it
      // in place.
      hook = std::exchange(during_read, nullptr);
    }
    if (hook) hook();
    return found;
  }
  shell::Status write(const std::string& account, const std::string& value) override {
    std::lock_guard l(lock);
    ++writes;
    if (fail_write) return shell::Status::failure(*fail_write);
    items[account] = value;
    return {};
  }
  shell::Status remove(const std::string& account) override {
    std::lock_guard l(lock);
    ++removes;
    if (fail_remove) return shell::Status::failure(*fail_remove);
    // Erasing an account that is not there still succeeds, which the delete of a never stored key
    // relies on.
    items.erase(account);
    return {};
  }
};

struct SecretsTest : ::testing::Test {
  // Owned by secrets through the unique_ptr below; this plain pointer lets tests reach the fake.
  // It must be declared first, because the initializer of secrets uses it.
  FakeStore* store = new FakeStore;
  Secrets secrets{std::unique_ptr<Store>(store)};

  // An error fails the test and also comes back as nullopt, so expecting nullopt here still tells
  // an absent item from a failed read.
  std::optional<std::string> value(const std::string& key) {
    auto got = secrets.get(key);
    EXPECT_TRUE(got) << got.error();
    return got ? got.value() : std::nullopt;
  }
};

TEST_F(SecretsTest, SetTrimsAndGetGivesTheTrimmedValue) {
  ASSERT_TRUE(secrets.secret_set("openai_api_key", "  sk-test \t\n"));
  EXPECT_EQ(store->items.at("openai_api_key"), "sk-test");
  EXPECT_EQ(value("openai_api_key"), "sk-test");
  EXPECT_EQ(value("anthropic_api_key"), std::nullopt);
}

TEST_F(SecretsTest, ValueLimitsAreCheckedAfterTrimming) {
  struct Case {
    std::string value;
    std::optional<std::string> error;
  };
  // Trimming covers Unicode spaces: the third row is an ideographic and a no-break space. The
  // limit counts bytes after trimming, so 512 letters with spaces around them pass, while 511
  // letters and one two-byte character make 513 bytes and fail.
  const Case cases[] = {
      {"", "Secret value must not be empty"},
      {"  \t \n ", "Secret value must not be empty"},
      {"\xE3\x80\x80\xC2\xA0", "Secret value must not be empty"},
      {std::string(512, 'k'), std::nullopt},
      {"   " + std::string(512, 'k') + "  ", std::nullopt},
      {std::string(513, 'k'), "Secret value is too long (max 512 bytes)"},
      {std::string(511, 'k') + "\xC3\xA9",
       "Secret value is too long (max 512 bytes)"},  // 513 bytes
  };
  for (const auto& c : cases) {
    auto done = secrets.secret_set("canvas_token", c.value);
    if (c.error) {
      ASSERT_FALSE(done) << c.value.size();
      EXPECT_EQ(done.error(), *c.error);
    } else {
      EXPECT_TRUE(done) << c.value.size();
    }
  }
  // The two accepted rows are the only ones that reached the store.
  EXPECT_EQ(store->writes, 2);
}

TEST_F(SecretsTest, UnknownKeysAreRefusedOnlyAfterTheValueChecks) {
  auto empty = secrets.secret_set("github_token", " ");
  EXPECT_EQ(empty.error(), "Secret value must not be empty");
  auto unknown = secrets.secret_set("github_token", "ghp_x");
  EXPECT_EQ(unknown.error(), "Unknown secret key");
  auto upper = secrets.get("CANVAS_TOKEN");
  ASSERT_FALSE(upper);
  EXPECT_EQ(upper.error(), "Unknown secret key");
  EXPECT_EQ(secrets.secret_delete("Canvas_Token").error(), "Unknown secret key");
  // Keys match by exact case, and a refusal comes before the store is touched, be it for a read, a
  // write or a delete.
  EXPECT_EQ(store->reads + store->writes + store->removes, 0);
}

TEST_F(SecretsTest, ReadsAreCachedIncludingAbsenceButNotErrors) {
  store->items["xai_api_key"] = "xai-1";
  EXPECT_EQ(value("xai_api_key"), "xai-1");
  EXPECT_EQ(value("xai_api_key"), "xai-1");
  EXPECT_EQ(value("gemini_api_key"), std::nullopt);
  EXPECT_EQ(value("gemini_api_key"), std::nullopt);
  // Four gets cost two reads, one for each key: the absence of an item is remembered just like a
  // value.
  EXPECT_EQ(store->reads, 2);

  // Another program's change is not seen while the entry is cached.
  store->items["xai_api_key"] = "xai-2";
  EXPECT_EQ(value("xai_api_key"), "xai-1");

  store->fail_read = "Platform secure storage failure: boom";
  auto failed = secrets.get("canvas_token");
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "Platform secure storage failure: boom");
  store->fail_read.reset();
  store->items["canvas_token"] = "tok";
  EXPECT_EQ(value("canvas_token"), "tok");
  // Two more than before: the failed read and the one that followed it. Had the error been cached,
  // the second would not have reached the store.
  EXPECT_EQ(store->reads, 4);
}

TEST_F(SecretsTest, WhiteSpaceOnlyItemsReadAsAbsent) {
  // Planted directly in the store, past the trimming of secret_set, so reading has to trim as
  // well.
  store->items["xai_api_key"] = " \t\n ";
  EXPECT_EQ(value("xai_api_key"), std::nullopt);
  store->items["openai_api_key"] = "\n sk-padded \n";
  EXPECT_EQ(value("openai_api_key"), "sk-padded");
}

TEST_F(SecretsTest, WritesAndDeletesDropTheCachedEntry) {
  store->items["anthropic_api_key"] = "old";
  EXPECT_EQ(value("anthropic_api_key"), "old");
  ASSERT_TRUE(secrets.secret_set("anthropic_api_key", "new"));
  EXPECT_EQ(value("anthropic_api_key"), "new");

  // A failed write leaves the cache as it was.
  store->fail_write = "Couldn't access platform secure storage: locked";
  EXPECT_EQ(secrets.secret_set("anthropic_api_key", "newer").error(),
            "Couldn't access platform secure storage: locked");
  // Taken after the failed write, so that an unchanged count proves the next get was served from
  // the cache.
  int reads = store->reads;
  EXPECT_EQ(value("anthropic_api_key"), "new");
  EXPECT_EQ(store->reads, reads);

  // A failed delete still forgets, so the next read asks the keychain again.
  store->fail_remove = "Platform secure storage failure: gone wrong";
  EXPECT_EQ(secrets.secret_delete("anthropic_api_key").error(),
            "Platform secure storage failure: gone wrong");
  // The fake failed before erasing, so the item is still there; the extra read shows that it came
  // from the store.
  EXPECT_EQ(value("anthropic_api_key"), "new");
  EXPECT_EQ(store->reads, reads + 1);

  store->fail_remove.reset();
  EXPECT_TRUE(secrets.secret_delete("anthropic_api_key"));
  EXPECT_EQ(value("anthropic_api_key"), std::nullopt);
  EXPECT_TRUE(secrets.secret_delete("canvas_token"));  // never stored
}

// A read that began before a write and ends after it must not put what it saw back in the cache.
TEST_F(SecretsTest, AReadOverlappingAWriteOrDeleteLeavesNoStaleEntry) {
  for (bool deleting : {false, true}) {
    store->items["canvas_token"] = "old";
    // The check at the end of the previous pass leaves a cached entry. Without this the reader
    // would be answered from the cache, the hook would not run and the wait below would never end.
    secrets.forget("canvas_token");
    std::promise<void> read_has_seen, write_done;
    // The hook is kept in a std::function, which must be copyable, so it holds a shared future by
    // value.
    auto write_done_future = write_done.get_future().share();
    store->during_read = [&, write_done_future] {
      read_has_seen.set_value();
      write_done_future.wait();
    };
    // The async policy forces a separate thread. A deferred call would not start before
    // reader.get(), and the wait for read_has_seen would block forever.
    auto reader = std::async(std::launch::async, [&] { return secrets.get("canvas_token"); });
    read_has_seen.get_future().wait();
    auto changed = deleting ? secrets.secret_delete("canvas_token")
                            : secrets.secret_set("canvas_token", "new");
    ASSERT_TRUE(changed);
    write_done.set_value();
    auto stale = reader.get();
    ASSERT_TRUE(stale);
    // The overlapping read itself may still answer the old value, as it looked the item up before
    // the change.
    EXPECT_EQ(stale.value(), "old");
    // This get starts after the change, so an "old" here would mean that the late reader had put
    // its value into the cache.
    EXPECT_EQ(value("canvas_token"), deleting ? std::nullopt : std::optional<std::string>("new"))
        << (deleting ? "delete" : "set");
  }
}

TEST_F(SecretsTest, ForgetMakesTheNextReadAskTheKeychain) {
  store->items["gemini_api_key"] = "g1";
  EXPECT_EQ(value("gemini_api_key"), "g1");
  store->items["gemini_api_key"] = "g2";
  secrets.forget("gemini_api_key");
  secrets.forget("canvas_token");  // nothing cached
  EXPECT_EQ(value("gemini_api_key"), "g2");
}

TEST(SecretsEntry, FiveAccountsOfTheLumoraService) {
  for (const char* key :
       {"anthropic_api_key", "openai_api_key", "gemini_api_key", "xai_api_key", "canvas_token"}) {
    auto e = app_lib::secrets::entry(key);
    ASSERT_TRUE(e) << key;
    EXPECT_EQ(e->service, "Lumora");
    EXPECT_EQ(e->account, key);
  }
  // The key is compared as it stands: a trailing space, a mere prefix or a capital letter makes it
  // unknown, and nothing is trimmed as it is for values.
  for (const char* key : {"", "canvas_token ", "anthropic", "Anthropic_api_key"})
    EXPECT_EQ(app_lib::secrets::entry(key).error(), "Unknown secret key") << key;
}

// The commands read their arguments first; these calls never reach the keychain.
TEST(SecretsCommands, ArgumentsAreReadInTableOrder) {
  // Declared before the app so that it is destroyed after it, and the temporary home exists for as
  // long as the app does.
  lumora::testing::TempHome home;
  auto made =
      shell::testing::make_test_app(app_lib::make_builder(), app_lib::config::generate_context());
  auto call = [&](const char* command, json args) {
    return shell::testing::call(*made.app, *made.platform, command, std::move(args));
  };
  EXPECT_EQ(call("secret_set", {{"key", "openai_api_key"}}).error(),
            "invalid args `value` for command `secret_set`: command secret_set missing required "
            "key value");
  EXPECT_EQ(call("secret_set", {{"value", "x"}}).error(),
            "invalid args `key` for command `secret_set`: command secret_set missing required key "
            "key");
  // A number is refused and not turned into text.
  EXPECT_EQ(call("secret_exists", {{"key", 5}}).error(),
            "invalid args `key` for command `secret_exists`: invalid type: integer `5`, expected "
            "a string");
  EXPECT_EQ(call("secret_delete", json::object()).error(),
            "invalid args `key` for command `secret_delete`: command secret_delete missing "
            "required key key");
  // Both arguments are bad here and the value's error wins, so the order of checks in secret_set
  // also holds through the command.
  EXPECT_EQ(call("secret_set", {{"key", "nope"}, {"value", "\t"}}).error(),
            "Secret value must not be empty");
}

}  // namespace
