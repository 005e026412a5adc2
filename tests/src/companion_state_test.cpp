/*
 * Runs the companion's load, save, offer and capping functions against a real vessa.json in a
 * throwaway data folder. Each fixture test starts with no folder and no file, so a test either
 * writes raw text and loads it, or saves a state and inspects the bytes. Loading is all or
 * nothing: one malformed field gives back a wholly default state. A failed save has to leave the
 * earlier file loadable, and spending an offer must not touch a file where none is pending.
 */
#include "companion/state.hpp"

#include <gtest/gtest.h>
#include <spdlog/sinks/ostream_sink.h>
#include <sys/resource.h>

#include <csignal>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "shell/log.hpp"
#include "shell/testing/test_platform.hpp"

namespace {

namespace fs = std::filesystem;
using app_lib::companion::OrbEdge;
using app_lib::companion::VessaState;

// An application whose data folder is a fresh temporary folder, not yet created.
class CompanionState : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs running side by side apart. Tests within one process
    // share the path, so leftovers are removed first.
    home_ = fs::temp_directory_path() / ("lumora-state-" + std::to_string(::getpid()));
    fs::remove_all(home_);
    ::setenv("XDG_DATA_HOME", (home_ / "data").c_str(), 1);
    shell::Context c;
    c.info.identifier = "com.torvinkestly.lumora";
    app_ = shell::testing::make_test_app(shell::Builder{}, std::move(c));
    file_ = app_.app->paths().data_dir / "vessa.json";
  }
  void TearDown() override {
    // The app goes first, so whatever its shutdown might still write is removed along with the
    // folder.
    app_.app.reset();
    fs::remove_all(home_);
  }
  void write(const std::string& text) {
    fs::create_directories(file_.parent_path());
    std::ofstream(file_, std::ios::binary) << text;
  }
  std::string read() {
    // A missing file reads as an empty string, because the iterator of an unopened stream is at
    // its end at once.
    std::ifstream in(file_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  VessaState load() { return app_lib::companion::load_state(*app_.app); }

  fs::path home_, file_;
  shell::testing::TestApp app_;
};

TEST_F(CompanionState, ReadsEachFieldOrItsDefaultAndRejectsAMalformedText) {
  const VessaState defaults{};
  VessaState seeded_only;
  seeded_only.seeded = true;
  VessaState full;
  // Neither value is tidied on loading: a ratio above 1 is not clamped and the spaces around "b"
  // stay.
  full.spot = {OrbEdge::Top, 1.7};
  full.notified = {"a", " b "};
  full.seeded = true;
  full.home = "orb";
  full.offer = true;
  struct Case {
    const char* name;
    std::optional<std::string> text;  // nothing: no file at all
    VessaState expected;
  };
  // Most malformed rows carry a valid "seeded": true, so expecting the defaults shows that the
  // good field is dropped with the bad one. A null home counts as absent and spoils nothing.
  std::vector<Case> cases = {
      {"no file", std::nullopt, defaults},
      {"only seeded", R"({"seeded": true})", seeded_only},
      {"every field, and an unknown key",
       R"({"spot":{"edge":"Top","ratio":1.7},"notified":["a"," b "],"seeded":true,
          "home":"orb","offer":true,"extra":[1,2]})",
       full},
      {"a null home", R"({"seeded": true, "home": null})", seeded_only},
      {"an edge that does not exist", R"({"seeded":true,"spot":{"edge":"Bottom","ratio":0.5}})",
       defaults},
      {"a spot without its ratio", R"({"seeded":true,"spot":{"edge":"Left"}})", defaults},
      {"a spot that is not an object", R"({"seeded":true,"spot":"Left"})", defaults},
      {"a flag of the wrong type", R"({"seeded":"yes","offer":true})", defaults},
      {"an id that is not text", R"({"seeded":true,"notified":["a",3]})", defaults},
      {"not JSON", "{\"seeded\": tru", defaults},
      {"not an object", "[]", defaults},
      {"empty", "", defaults},
  };
  for (const auto& c : cases) {
    // Without this the "no file" row would depend on its place in the table. Removing a file that
    // is not there is no error.
    fs::remove(file_);
    if (c.text) write(*c.text);
    EXPECT_EQ(load(), c.expected) << c.name;
  }
}

TEST_F(CompanionState, SavesThePrettyFileInKeyOrderAndReadsItBack) {
  VessaState s;
  s.notified = {"class:ABCD1234:2025-03-01", "due:42"};
  s.home = "notch";
  app_lib::companion::save_state(*app_.app, s);  // the data folder does not exist yet
  EXPECT_EQ(read(), R"({
  "spot": {
    "edge": "Right",
    "ratio": 0.72
  },
  "notified": [
    "class:ABCD1234:2025-03-01",
    "due:42"
  ],
  "seeded": false,
  "home": "notch",
  "offer": false
})");
  EXPECT_EQ(load(), s);

  app_lib::companion::save_state(*app_.app, VessaState{});
  EXPECT_NE(read().find("\"notified\": [],"), std::string::npos);
  EXPECT_NE(read().find("\"home\": null,"), std::string::npos);
  EXPECT_EQ(fs::directory_iterator(file_.parent_path())->path().filename(), "vessa.json");
}

TEST_F(CompanionState, AFailedSaveLeavesTheWholeOldFileAndIsLogged) {
  VessaState before;
  before.home = "orb";
  app_lib::companion::save_state(*app_.app, before);
  std::ostringstream lines;
  auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(lines);
  shell::log::add_sink(sink);
  // A file-size limit fails the write as a full disk would, for root as well.
  struct rlimit limit {};
  ::getrlimit(RLIMIT_FSIZE, &limit);
  struct rlimit tiny = limit;
  tiny.rlim_cur = 8;
  // By default SIGXFSZ ends the process. Ignored, it lets the write return an error that the save
  // can handle.
  auto previous = std::signal(SIGXFSZ, SIG_IGN);
  ::setrlimit(RLIMIT_FSIZE, &tiny);
  VessaState after = before;
  after.seeded = true;
  app_lib::companion::save_state(*app_.app, after);
  ::setrlimit(RLIMIT_FSIZE, &limit);
  // Put back only after the limit is, so no write meets the small limit with the default action in
  // force.
  std::signal(SIGXFSZ, previous);
  shell::log::remove_sink(sink);
  EXPECT_EQ(load(), before);
  EXPECT_NE(lines.str().find("couldn't remember where the orb was left"), std::string::npos)
      << lines.str();
}

TEST_F(CompanionState, SpendingTheOfferWritesOnlyWhenItWasPending) {
  // A rewrite would indent the text and drop "extra", so identical bytes prove that no save took
  // place.
  write(R"({"home":"orb","offer":false,"extra":1})");
  app_lib::companion::spend_offer(*app_.app);
  EXPECT_EQ(read(), R"({"home":"orb","offer":false,"extra":1})");  // untouched
  write(R"({"home":"orb","offer":true})");
  app_lib::companion::spend_offer(*app_.app);
  EXPECT_FALSE(load().offer);
  EXPECT_EQ(load().home, "orb");
}

TEST_F(CompanionState, TheNotifiedListKeepsTheNewest500) {
  VessaState s;
  // The ids run from id0 to id500, one more than fits, so only id0 at the front is dropped.
  for (int i = 0; i < 501; ++i) s.notified.push_back("id" + std::to_string(i));
  app_lib::companion::cap_notified(s);
  ASSERT_EQ(s.notified.size(), 500u);
  EXPECT_EQ(s.notified.front(), "id1");
  EXPECT_EQ(s.notified.back(), "id500");
}

}  // namespace
