// Vessa's notifications: quiet hours, the record of what was posted, and the first-run seeding.
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <fstream>

#include "companion/state.hpp"
#include "src/companion_fixture.hpp"

namespace {

using namespace companion_test;
using app_lib::companion::parse_hm;
using app_lib::companion::quiet_at;
using app_lib::companion::VessaState;

// A time becomes minutes since midnight, so "7:05" is 7 * 60 + 5 = 425. Spaces around either
// number and a single leading plus are accepted. There must be exactly two numbers, with hours up
// to 23 and minutes up to 59.
TEST(QuietHours, ReadsTimesOfDay) {
  struct Case {
    const char* text;
    // Left empty when the text must be rejected, which is different from 0, the valid answer for
    // midnight.
    std::optional<std::uint32_t> minutes;
  };
  for (const auto& c : std::vector<Case>{{"7:05", 425},
                                         {" 7 : 5 ", 425},
                                         {"+7:+05", 425},
                                         {"22:00", 1320},
                                         {"0:00", 0},
                                         {"23:59", 1439},
                                         {"24:00", {}},
                                         {"7", {}},
                                         {"07:60", {}},
                                         {"07:00:00", {}},
                                         {":05", {}},
                                         {"7:", {}},
                                         {"+:05", {}},
                                         {"++7:05", {}},
                                         {"7:-5", {}},
                                         {"7.5:00", {}},
                                         {"99999999999:00", {}},
                                         {"10pm", {}}})
    EXPECT_EQ(parse_hm(c.text), c.minutes) << c.text;
}

// The span is half-open: with 22:00 to 07:00, minute 1320 is quiet and minute 420 is not. A start
// later than its end wraps past midnight, so both 1439 and 0 fall inside. Equal ends are compared
// as times, which is why "7:00" and "07:00" give no quiet hours, and an end that cannot be read
// switches them off as well.
TEST(QuietHours, TheStartIsInsideTheSpanAndTheEndIsNot) {
  struct Case {
    const char *from, *to;
    std::uint32_t now;
    bool quiet;
  };
  for (const auto& c : std::vector<Case>{
           // across midnight, the defaults
           {"22:00", "07:00", 1319, false},
           {"22:00", "07:00", 1320, true},
           {"22:00", "07:00", 1439, true},
           {"22:00", "07:00", 0, true},
           {"22:00", "07:00", 419, true},
           {"22:00", "07:00", 420, false},
           // within one day
           {"13:00", "14:00", 779, false},
           {"13:00", "14:00", 780, true},
           {"13:00", "14:00", 839, true},
           {"13:00", "14:00", 840, false},
           // no quiet hours at all
           {"7:00", "07:00", 420, false},
           {"10pm", "07:00", 0, false},
           {"22:00", "", 1380, false},
       })
    EXPECT_EQ(quiet_at(c.from, c.to, c.now), c.quiet) << c.from << "-" << c.to << " at " << c.now;
}

class Notify : public Companion {
 protected:
  // The time travels with the call as minutes since the caller's midnight. The default, 600, is
  // 10:00 and lies outside the default quiet hours, so a test that leaves it out is not refused
  // for the time of day.
  shell::testing::CallResult post(const std::string& id, std::uint32_t now = 600,
                                  const std::string& label = "main") {
    return call("vessa_notify", {{"id", id}, {"title", "T " + id}, {"body", "B"}, {"now", now}},
                label);
  }
  std::vector<std::string> notified() { return app_lib::companion::load_state(app()).notified; }
  // Takes the lock that the recording backend holds while it appends a note.
  std::size_t shown_count() {
    std::lock_guard guard(shown->lock);
    return shown->notes.size();
  }
};

TEST_F(Notify, PostsEachIdOnceAndTellsTheOrbAndTheNotch) {
  lumora::testing::LogLines log;
  EXPECT_EQ(post("class:1").value(), true);
  EXPECT_EQ(post("class:1").value(), false);
  ASSERT_EQ(shown_count(), 1u);
  EXPECT_EQ(shown->notes[0].title, "T class:1");
  EXPECT_EQ(shown->notes[0].body, "B");
  EXPECT_EQ(notified(), std::vector<std::string>{"class:1"});
  // One entry after two posts: the repeat reached neither the desktop nor the notch. The notch is
  // given the title, not the body.
  EXPECT_EQ(notch->calls, std::vector<std::string>{"said T class:1"});
  // The nudge goes to every page.
  auto scripts = window("vessa-orb").scripts();
  // The orb's window is searched for the event name among the scripts it was given, because the
  // nudge arrives there as script text.
  bool nudged = false;
  for (const auto& s : scripts) nudged |= s.find("vessa://nudge") != std::string::npos;
  EXPECT_TRUE(nudged);
  EXPECT_TRUE(log.has("app_lib::companion: notified: class:1"));
}

// A refusal must leave no trace in the record. If it did, an id held back during quiet hours would
// count as posted and could not go out in the morning.
TEST_F(Notify, RefusesWithoutRecordingWhatItDoesNotPost) {
  struct Case {
    const char* name;
    json settings;
    std::string id;
    std::uint32_t now;
  };
  // Minute 1380 is 23:00, inside the default span. Minute 800 is 13:20, which the default span
  // would let through, so only the custom hours can refuse it. Any value of vessaNotify other than
  // "on" is expected to refuse, as "yes" shows, while leaving the key out permits posting.
  for (const auto& c : std::vector<Case>{
           {"quiet by default at 23:00", json::object(), "a", 1380},
           {"quiet hours of the student's own",
            {{"vessaQuietFrom", "13:00"}, {"vessaQuietTo", "14:00"}},
            "a",
            800},
           {"notifications off", {{"vessaNotify", "off"}}, "a", 600},
           {"not exactly on", {{"vessaNotify", "yes"}}, "a", 600},
           {"an id of only spaces", json::object(), "   ", 600},
           {"an empty id", json::object(), "", 600},
       }) {
    // Each case replaces the whole settings file, so values from the case before do not linger.
    settings(c.settings);
    EXPECT_EQ(post(c.id, c.now).value(), false) << c.name;
    // Several cases share the id "a". Were one of them to record it, the later ones would be
    // refused as repeats and prove nothing about their settings.
    EXPECT_TRUE(notified().empty()) << c.name;
  }
  EXPECT_EQ(shown_count(), 0u);
  // Once the quiet hours are over, the same id goes out.
  settings(json::object());
  // With default settings again, 23:00 is still refused, and 420, the first minute after the span,
  // lets the same id through.
  EXPECT_EQ(post("a", 1380).value(), false);
  EXPECT_EQ(post("a", 420).value(), true);
}

TEST_F(Notify, TheAnswersDoNotDependOnTheProcesssTimeZone) {
  // The caller's local time is the only clock: the back end's own zone changes nothing.
  const char* old = std::getenv("TZ");
  // Copied before the loop, because setenv may invalidate the pointer that getenv returned.
  std::string saved = old ? old : "";
  // Gives every zone fresh ids; a reused one would be refused as a repeat whatever the zone.
  int n = 0;
  for (const char* zone :
       {"UTC", "Australia/Sydney", "America/Los_Angeles", "Pacific/Kiritimati"}) {
    ::setenv("TZ", zone, 1);
    ::tzset();
    // 1330 is 22:10 and 400 is 06:40, both quiet by default; 720 is noon and goes out.
    EXPECT_EQ(post("late" + std::to_string(n), 1330).value(), false) << zone;
    EXPECT_EQ(post("early" + std::to_string(n), 400).value(), false) << zone;
    EXPECT_EQ(post("day" + std::to_string(n), 720).value(), true) << zone;
    ++n;
  }
  if (old)
    ::setenv("TZ", saved.c_str(), 1);
  else
    ::unsetenv("TZ");
  ::tzset();
}

TEST_F(Notify, OnlyTheMainWindowPosts) {
  for (const char* label : {"vessa-popover", "vessa-orb"}) {
    EXPECT_EQ(post("x", 600, label).error(),
              "Only Lumora's main window can post Vessa's notifications");
    EXPECT_EQ(call("vessa_notify_seed", {{"ids", {"x"}}}, label).error(),
              "Only Lumora's main window can post Vessa's notifications");
  }
  // The refusal comes before anything is saved, so not even an empty state file appears.
  EXPECT_FALSE(std::filesystem::exists(state_file()));
  EXPECT_EQ(shown_count(), 0u);
}

// Repeats are also held back by ids kept in memory for the run, so a failed save does not bring
// the same notification back at every tick.
TEST_F(Notify, AStateThatCannotBeSavedNeverRepeatsANotification) {
  // A folder where the state file belongs: every save fails.
  std::filesystem::create_directories(state_file());
  lumora::testing::LogLines log;
  EXPECT_EQ(post("due:1").value(), true);
  // The message speaks of the orb because its spot and the notified ids are saved together in one
  // state.
  EXPECT_TRUE(log.has("couldn't remember where the orb was left"));
  for (int tick = 0; tick < 3; ++tick) EXPECT_EQ(post("due:1").value(), false);
  EXPECT_EQ(shown_count(), 1u);
  // What the seeding took in is not posted either, though it was not saved.
  EXPECT_EQ(call("vessa_notify_seed", {{"ids", {"mark:7"}}}).value(), true);
  // The seeded id was never posted, so this refusal rests on the seeding alone.
  EXPECT_EQ(post("mark:7").value(), false);
  EXPECT_EQ(shown_count(), 1u);
}

// The id is recorded even when the desktop refuses, but the success log line and the call to the
// notch happen only after a note was shown.
TEST_F(Notify, ANotificationTheDesktopDidNotShowIsNotAnsweredAsPosted) {
  shown->fail_with = "no notification server";
  lumora::testing::LogLines log;
  EXPECT_EQ(post("due:2").value(), false);
  EXPECT_TRUE(log.has("did not show a notification (no notification server)"));
  EXPECT_FALSE(log.has("notified: due:2"));
  EXPECT_TRUE(notch->calls.empty());
  // Recorded all the same, so it never shows twice once the desktop shows again.
  EXPECT_EQ(notified(), std::vector<std::string>{"due:2"});
  shown->fail_with.clear();
  EXPECT_EQ(post("due:2").value(), false);
  // The backend would accept a note by now, so zero shows that the second post did not reach it.
  EXPECT_EQ(shown_count(), 0u);
}

// The record starts full, with one mark and 499 others. The new post makes 501, and due:0, the
// oldest id that is not a mark, gives way.
TEST_F(Notify, TheRecordKeepsTheNewest500AndAMarkOutlivesTheOthers) {
  VessaState state;
  state.notified.push_back("mark:old");
  for (int i = 0; i < 499; ++i) state.notified.push_back("due:" + std::to_string(i));
  app_lib::companion::save_state(app(), state);
  EXPECT_EQ(post("class:new").value(), true);
  auto ids = notified();
  ASSERT_EQ(ids.size(), 500u);
  // The oldest other id went, not the mark.
  EXPECT_EQ(ids.front(), "mark:old");
  EXPECT_EQ(ids[1], "due:1");
  EXPECT_EQ(ids.back(), "class:new");
  // 500 newer posts later, the mark is still on record and not announced again.
  for (int i = 0; i < 500; ++i) post("block:" + std::to_string(i));
  // Clears the ids held in memory, so the refusal that follows has to come from the saved record.
  app_lib::companion::forget_run_ids();  // as after a restart
  EXPECT_EQ(post("mark:old").value(), false);
  ids = notified();
  EXPECT_EQ(ids.size(), 500u);
  EXPECT_EQ(ids.front(), "mark:old");
  // The mark takes one of the 500 places, leaving 499 for the newest blocks: block:1 to block:499.
  EXPECT_EQ(ids.back(), "block:499");
}

// With 501 marks and nothing else, the oldest mark, mark:0, has to go.
TEST(NotifiedCap, MarksGoOnlyWhenNothingElseIsLeft) {
  VessaState s;
  for (int i = 0; i < 501; ++i) s.notified.push_back("mark:" + std::to_string(i));
  app_lib::companion::cap_notified(s);
  ASSERT_EQ(s.notified.size(), 500u);
  EXPECT_EQ(s.notified.front(), "mark:1");
  // The list grows to 502, so two ids must leave. due:x goes first although ten older marks stand
  // before it, and then mark:1, the oldest mark.
  s.notified.insert(s.notified.begin() + 10, "due:x");
  s.notified.push_back("mark:new");
  app_lib::companion::cap_notified(s);
  ASSERT_EQ(s.notified.size(), 500u);
  EXPECT_EQ(std::count(s.notified.begin(), s.notified.end(), "due:x"), 0);
  EXPECT_EQ(s.notified.front(), "mark:2");
  EXPECT_EQ(s.notified.back(), "mark:new");
}

// The first seeding sets a flag in the state, and a later one answers false and adds nothing.
TEST_F(Notify, SeedsOncePerInstall) {
  lumora::testing::LogLines log;
  // Blank ids and the second "a" are dropped, leaving three. The spaces in " c " are kept, so it
  // remains a different id from "c".
  std::vector<std::string> ids = {"a", "  ", "b", "a", "", " c "};
  EXPECT_EQ(call("vessa_notify_seed", {{"ids", ids}}).value(), true);
  EXPECT_EQ(notified(), (std::vector<std::string>{"a", "b", " c "}));
  EXPECT_TRUE(app_lib::companion::load_state(app()).seeded);
  EXPECT_TRUE(log.has("took in 3 notifications that had already happened"));
  EXPECT_EQ(call("vessa_notify_seed", {{"ids", {"d"}}}).value(), false);
  EXPECT_TRUE(log.has("notifications already seeded, 3 ids on record"));
  EXPECT_EQ(notified().size(), 3u);
  EXPECT_EQ(post("b").value(), false);
  EXPECT_EQ(post(" c ").value(), false);
  EXPECT_EQ(post("c").value(), true);  // compared untrimmed
}

// The cap applies to seeding too: of 600 ids the first hundred, n0 to n99, are dropped.
TEST_F(Notify, SeedingMoreThan500KeepsTheLast500) {
  std::vector<std::string> ids;
  for (int i = 0; i < 600; ++i) ids.push_back("n" + std::to_string(i));
  EXPECT_EQ(call("vessa_notify_seed", {{"ids", ids}}).value(), true);
  auto kept = notified();
  ASSERT_EQ(kept.size(), 500u);
  EXPECT_EQ(kept.front(), "n100");
  EXPECT_EQ(kept.back(), "n599");
}

}  // namespace
