/*
 * Drives the haptic command with a recording callback in place of the real performer, and checks
 * which pattern numbers arrive, how an unknown name is quoted in the error, and that a call from
 * another thread waits for the main queue. The callback is global, so the fixture installs it
 * after the app is set up and removes it before the app is torn down.
 */
#include "haptics.hpp"

#include "support/app_fixture.hpp"

namespace lumora_test {
namespace {

using app_lib::haptics::Pattern;

class Haptics : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    // The callback captures this fixture, so it must not outlive it; TearDown replaces it with an
    // empty one.
    app_lib::haptics::set_performer([this](Pattern p) { performed.push_back(p.value); });
  }
  void TearDown() override {
    app_lib::haptics::set_performer({});
    AppFixture::TearDown();
  }
  std::vector<int> performed;
};

TEST_F(Haptics, KnownPatternsArePerformedAtOnce) {
  struct Case {
    const char* name;
    int value;
  } cases[] = {{"alignment", 1}, {"level", 2}, {"generic", 0}};
  for (const auto& c : cases) {
    // Each case expects exactly one entry, so the previous case's number has to go.
    performed.clear();
    auto r = call("haptic", json{{"pattern", c.name}});
    ASSERT_FALSE(r.is_error()) << r.error();
    EXPECT_TRUE(r.value().is_null());
    EXPECT_EQ(performed, std::vector<int>{c.value}) << c.name;
  }
}

TEST_F(Haptics, UnknownPatternsAnswerTheQuotedText) {
  // The quoted text escapes quotes, backslashes, control characters and the invisible U+200B,
  // while a printable é stays as it is. The NUL case passes a length of 3, since the string would
  // otherwise end after the first letter.
  struct Case {
    std::string given;
    std::string quoted;
  } cases[] = {
      {"Level", "\"Level\""},
      {"", "\"\""},
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"back\\slash", "\"back\\\\slash\""},
      {std::string("a\0b", 3), "\"a\\0b\""},
      {"tab\there\r\n", "\"tab\\there\\r\\n\""},
      {" level", "\" level\""},
      {"\x07", "\"\\u{7}\""},
      {"caf\xC3\xA9", "\"caf\xC3\xA9\""},
      {"zero\xE2\x80\x8Bwidth", "\"zero\\u{200b}width\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.quoted);
    auto r = call("haptic", json{{"pattern", c.given}});
    ASSERT_TRUE(r.is_error());
    if (c.given.find('\0') != std::string::npos) {
      // A NUL in a name never reaches the command: the channel refuses it first.
      EXPECT_EQ(app_lib::haptics::debug_quoted(c.given), c.quoted);
      EXPECT_EQ(r.error(),
                "invalid args `pattern` for command `haptic`: a NUL character is not allowed in a "
                "path, name or address");
      continue;
    }
    EXPECT_EQ(r.error(),
              "Unknown haptic pattern " + c.quoted + ". Use alignment, level or generic.");
  }
  EXPECT_TRUE(performed.empty());
}

TEST_F(Haptics, FromAnotherThreadTheJobIsQueuedForTheMainThread) {
  shell::Status status;
  std::thread worker([&] { status = app_lib::haptics::haptic(*app, "alignment"); });
  worker.join();
  EXPECT_TRUE(status.ok());
  // The worker has returned with success, yet nothing was performed: the job runs only when this
  // thread drains the queue.
  EXPECT_TRUE(performed.empty());
  platform->drain();
  EXPECT_EQ(performed, std::vector<int>{1});
}

}  // namespace
}  // namespace lumora_test
