/*
 * Checks the store plugin at two levels. The StorePlugin tests send operations through a built
 * app: load gives a window a numeric handle, later calls pass it back as rid, and changes stay in
 * memory until save writes the file. The StoreFile test uses Store directly and kills a saving
 * child process to show that a reader finds one complete save. Files are placed in the temporary
 * home before the load that should read them.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <thread>

#include "fixture.hpp"

namespace {

using namespace plugin_test;
using shell::plugins::store::Store;

// The real capabilities give the store to the main window only; this one also gives it to a
// second window, to show that both share one store per file.
shell::Context two_store_windows() {
  // Starts from the real context and appends a capability, so the main window keeps what it
  // already had.
  auto c = app_lib::config::generate_context();
  shell::Capability both;
  both.identifier = "test-store";
  both.windows = {"main", "vessa-popover"};
  for (const char* op : {"load", "get", "set", "save", "reload", "keys"})
    both.permissions.push_back(std::string("store:allow-") + op);
  c.capabilities.push_back(both);
  return c;
}

// Returns the handle for later calls. A refused load is recorded as a test failure and gives 0, so
// the caller carries on and its next operation runs with that 0.
std::uint64_t load(Built& b, const std::string& file, const std::string& label, json options = {}) {
  auto r = op(b, "plugin:store|load", {{"path", file}, {"options", options}}, label);
  EXPECT_FALSE(r.is_error()) << r.error();
  return r.is_error() ? 0 : r.value().get<std::uint64_t>();
}

TEST(StorePlugin, WindowsShareOneStorePerFileAndOnlySaveWrites) {
  TempHome home;
  Built b = build(two_store_windows());
  auto main_rid = load(b, "settings.json", "main");
  ASSERT_FALSE(
      op(b, "plugin:store|set", {{"rid", main_rid}, {"key", "vessaLook"}, {"value", "braid"}})
          .is_error());
  EXPECT_FALSE(stdfs::exists(home.data / "settings.json"));  // saving is explicit

  auto other_rid = load(b, "settings.json", "vessa-popover");
  // The answer is a pair of value and found flag, which tells a key holding null from a key that
  // is absent.
  EXPECT_EQ(op(b, "plugin:store|get", {{"rid", other_rid}, {"key", "vessaLook"}}, "vessa-popover")
                .value(),
            json::array({"braid", true}));
  ASSERT_FALSE(op(b, "plugin:store|save", {{"rid", other_rid}}, "vessa-popover").is_error());
  EXPECT_EQ(json::parse(read(home.data / "settings.json")), json({{"vessaLook", "braid"}}));
  // Pins the exact text on disk: two-space indentation and no newline at the end.
  EXPECT_EQ(read(home.data / "settings.json"), "{\n  \"vessaLook\": \"braid\"\n}");

  // A handle belongs to the window that loaded it.
  EXPECT_EQ(op(b, "plugin:store|get", {{"rid", main_rid}, {"key", "x"}}, "vessa-popover").error(),
            "resource not found");
  EXPECT_EQ(op(b, "plugin:store|get", {{"rid", main_rid}, {"key", "absent"}}).value(),
            json::array({nullptr, false}));
}

TEST(StorePlugin, OperationsOnOneStore) {
  TempHome home;
  write(home.data / "onboarding.json", R"({"version": 2, "lastStep": "key"})");
  Built b = build();
  // The file holds version 2 and the defaults say 1, so the later checks show which wins: the file
  // after a load or reload, the defaults after a reset.
  auto rid = load(b, "onboarding.json", "main", {{"defaults", {{"version", 1}}}});
  auto call = [&](const std::string& name, json extra = json::object()) {
    extra["rid"] = rid;
    return op(b, "plugin:store|" + name, extra);
  };
  // Keys keep the order of the file; sorted by name, lastStep would come first.
  EXPECT_EQ(call("keys").value(), json::array({"version", "lastStep"}));
  EXPECT_EQ(call("length").value(), 2);
  call("set", {{"key", "skipped"}, {"value", false}});
  EXPECT_EQ(call("entries").value(),
            json::parse(R"([["version",2],["lastStep","key"],["skipped",false]])"));
  EXPECT_TRUE(call("has", {{"key", "skipped"}}).value().get<bool>());
  EXPECT_TRUE(call("delete", {{"key", "skipped"}}).value().get<bool>());
  EXPECT_FALSE(call("delete", {{"key", "skipped"}}).value().get<bool>());
  call("reload");  // the file never had "skipped"; unsaved changes are dropped
  EXPECT_EQ(call("values").value(), json::array({2, "key"}));
  call("reset");
  EXPECT_EQ(call("entries").value(), json::parse(R"([["version",1]])"));
  call("clear");
  EXPECT_EQ(call("length").value(), 0);
  // get_store gives the handle of a store that is already loaded and null for one that isn't; it
  // doesn't load the file itself.
  EXPECT_EQ(op(b, "plugin:store|get_store", {{"path", "onboarding.json"}}).value().is_number(),
            true);
  EXPECT_TRUE(op(b, "plugin:store|get_store", {{"path", "theme.json"}}).value().is_null());
}

TEST(StorePlugin, StoresStayOutOfTheBackEndsFiles) {
  TempHome home;
  write(home.data / "vessa.json", R"({"home":"orb"})");
  Built b = build();
  // The last entry names a denied file by way of an allowed folder, so the path has to be resolved
  // before it is compared. The refusal still quotes the path as it was passed.
  for (const char* path : {"vessa.json", "ai.json", "calendar-hosts.json", "persisted-scope.json",
                           "recordings/2025/meta.json", "voice/kokoro-1.0/config.json",
                           ".hidden.json", "../config/com.torvinkestly.lumora/theme.json",
                           "/etc/settings.json", "widgets/../vessa.json"}) {
    auto r = op(b, "plugin:store|load", {{"path", path}});
    EXPECT_EQ(r.error(), std::string("forbidden path: ") + path) << path;
  }
  EXPECT_EQ(read(home.data / "vessa.json"), R"({"home":"orb"})");
  EXPECT_FALSE(op(b, "plugin:store|load", {{"path", "widgets/state.json"}}).is_error());
}

TEST(StorePlugin, ADamagedFileFailsTheLoadAndALaterLoadTriesAgain) {
  TempHome home;
  write(home.data / "settings.json", R"({"vessaLook": "ring",)");
  Built b = build();
  EXPECT_EQ(op(b, "plugin:store|load", {{"path", "settings.json"}}).error(),
            "the store settings.json is damaged");
  // Deep enough to run the stack out when the entries are copied or printed.
  write(home.data / "settings.json",
        "{\"vessaLook\": " + std::string(60000, '[') + std::string(60000, ']') + "}");
  // The text is well-formed JSON, so it is the depth that gets it refused, with the same message
  // as the truncated file.
  EXPECT_EQ(op(b, "plugin:store|load", {{"path", "settings.json"}}).error(),
            "the store settings.json is damaged");
  write(home.data / "settings.json", R"({"vessaLook": "ring"})");
  auto rid = load(b, "settings.json", "main");
  EXPECT_EQ(op(b, "plugin:store|get", {{"rid", rid}, {"key", "vessaLook"}}).value(),
            json::array({"ring", true}));
}

// A save killed at any moment leaves the last saved file or the new one, never a part of either.
TEST(StoreFile, SurvivesACrashMidSave) {
  TempHome home;
  auto file = home.data / "settings.json";
  {
    Store first(file, json::object());
    first.set("n", 0);
    first.set("pad", std::string(200000, 'x'));
    ASSERT_TRUE(first.save());
  }
  // A fixed seed gives the same series of delays on every run, though where a kill lands in a save
  // still depends on scheduling.
  std::mt19937 random(20250301);
  for (int round = 0; round < 12; ++round) {
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      Store store(file, json::object());
      // _exit leaves without running the exit handlers and test reporting inherited from the
      // parent. A normal exit also makes WIFSIGNALED false below, which fails the round.
      if (!store.reload()) ::_exit(3);
      for (int n = 1;; ++n) {
        store.set("n", n);
        // Length and letter both follow from n, so a mix of two saves can be recognised. For n =
        // 27 the pad is 200006 times 'b', as 27 % 7 is 6 and 27 % 26 is 1.
        store.set("pad", std::string(200000 + n % 7, static_cast<char>('a' + n % 26)));
        store.save();
      }
    }
    // Waits between 2000 and 31999 microseconds, so that the kills fall at different points of the
    // save loop.
    std::this_thread::sleep_for(std::chrono::microseconds(2000 + random() % 30000));
    ::kill(child, SIGKILL);
    // Waiting for the child guarantees that it has stopped writing before the file is read, and
    // leaves no zombie behind.
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child stopped by itself";

    Store after(file, json::object());
    ASSERT_TRUE(after.reload()) << "round " << round;
    auto n = after.get("n");
    auto pad = after.get("pad");
    ASSERT_TRUE(n && pad);
    int saved = n->get<int>();
    // Zero means that no child has completed a save yet and the first file still stands. Otherwise
    // the pad is rebuilt from the saved n, which may come from an earlier round.
    std::string expected =
        saved == 0 ? std::string(200000, 'x')
                   : std::string(200000 + saved % 7, static_cast<char>('a' + saved % 26));
    EXPECT_EQ(pad->get<std::string>(), expected) << "round " << round;
  }
}

}  // namespace
