// What the notch says: durations, due times, the wings' activity and every phase's lines.
#include <gtest/gtest.h>

#include "companion/notch/texts.hpp"

namespace {

using namespace app_lib::notch;

// Times in these tests are milliseconds since 1970, while offsets from UTC are passed as plain
// minutes.
constexpr std::int64_t kMin = 60'000;
constexpr std::int64_t kHourMs = 60 * kMin;
constexpr std::int64_t kDayMs = 24 * kHourMs;
// Monday 4 March 2024, 10:00 UTC.
constexpr std::int64_t kNow = 1'709'546'400'000;

// The argument order differs from the order of the fields: in Slot, place and hue come before the
// times, but here they come last so that they can be left out.
Slot slot(std::string title, std::optional<std::string> unit, std::int64_t start, std::int64_t end,
          std::optional<std::string> place = std::nullopt,
          std::optional<std::string> hue = std::nullopt) {
  return {std::move(title), std::move(unit), std::move(place), std::move(hue), start, end};
}

// The two directions round differently. Elapsed time rounds down but never below one minute, so 59
// min 59 s reads "59m" and a recording just begun "1m". Time left rounds up, so 90 s reads "2m"
// and 59 min and 1 ms already "1h", and a moment that is past reads "0m". Whole hours drop their
// minutes.
TEST(NotchTexts, WordDurations) {
  struct Case {
    const char* name;
    std::string got, want;
  } cases[] = {
      {"recording 30 s", elapsed(kNow - 30'000, kNow), "1m"},
      {"recording just begun", elapsed(kNow, kNow), "1m"},
      {"recording 59 min 59 s", elapsed(kNow - kHourMs + 1000, kNow), "59m"},
      {"recording 60 min", elapsed(kNow - kHourMs, kNow), "1h"},
      {"recording 61 min", elapsed(kNow - 61 * kMin, kNow), "1h 1m"},
      {"recording 120 min", elapsed(kNow - 120 * kMin, kNow), "2h"},
      {"90 s left", remaining(kNow + 90'000, kNow), "2m"},
      {"one hour left", remaining(kNow + kHourMs, kNow), "1h"},
      {"59 min and 1 ms left", remaining(kNow + 59 * kMin + 1, kNow), "1h"},
      {"59 min left", remaining(kNow + 59 * kMin, kNow), "59m"},
      {"already past", remaining(kNow - kMin, kNow), "0m"},
      {"2 h 5 min left", remaining(kNow + 125 * kMin, kNow), "2h 5m"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.name;
}

// Up to 59 minutes ahead the wording counts minutes; 1 ms more switches to a clock time. After
// that the local calendar day decides, not the hours between: 23:30 UTC is 09:30 the next day at
// +600 minutes, so the same moment reads "tomorrow" there and "today" at offset 0. Two to six days
// ahead give a weekday and from seven on a date, since the weekday would repeat today's name.
TEST(NotchTexts, WordClockTimesAndDueMoments) {
  struct Case {
    const char* name;
    std::string got, want;
  } cases[] = {
      {"3pm", clock(kNow + 5 * kHourMs, 0), "3pm"},
      {"3:05pm", clock(kNow + 5 * kHourMs + 5 * kMin, 0), "3:05pm"},
      {"midnight", clock(kNow + 14 * kHourMs, 0), "12am"},
      {"noon", clock(kNow + 2 * kHourMs, 0), "12pm"},
      {"before 1970", clock(-1, 0), "11:59pm"},
      {"in 59 min", when(kNow + 59 * kMin, kNow, 0), "in 59 min"},
      {"59 min and 1 ms", when(kNow + 59 * kMin + 1, kNow, 0), "today 10:59am"},
      {"local tomorrow", when(kNow + 13 * kHourMs + 30 * kMin, kNow, 600), "tomorrow 9:30am"},
      {"same moment, UTC", when(kNow + 13 * kHourMs + 30 * kMin, kNow, 0), "today 11:30pm"},
      // 10:00 UTC is 23:00 the day before at -11 h; two hours on is the next local day.
      {"west of UTC", when(kNow + 2 * kHourMs, kNow, -660), "tomorrow 1am"},
      {"local midnight", when(kNow + 14 * kHourMs, kNow, 0), "tomorrow 12am"},
      {"five days", when(kNow + 5 * kDayMs + 7 * kHourMs, kNow, 0), "Sat 5pm"},
      {"six days", when(kNow + 6 * kDayMs, kNow, 0), "Sun 10am"},
      {"seven days", when(kNow + 7 * kDayMs, kNow, 0), "11 Mar"},
      {"ten days", when(kNow + 10 * kDayMs, kNow, 0), "14 Mar"},
      {"new year", when(1'704'067'200'000 + kHourMs, 1'703'462'400'000, 0), "1 Jan"},
      {"leap day", when(1'709'164'800'000, 1'708'128'000'000, 0), "29 Feb"},
      {"tomorrow before 1970", when(-1 + 2 * kHourMs, -1, 0), "tomorrow 1:59am"},
      {"weekday before 1970", when(-1 + 3 * kDayMs, -1, 0), "Sat 11:59pm"},
      {"date before 1970", when(-20 * kDayMs, -30 * kDayMs, 0), "12 Dec"},
  };
  // Times before 1970 are negative, so days and minutes must be divided rounding down. At -1 ms
  // the clock reads 11:59pm on 31 December 1969; rounding towards zero would put it on 1 January.
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.name;
}

// The unit goes in front of the title unless the title already carries it. An empty unit counts as
// none, so no stray space is left at the front.
TEST(NotchTexts, PeekLabelNamesTheUnitOnce) {
  EXPECT_EQ(peek_label(slot("Lecture", "COMP1234", 0, 0)), "COMP1234 Lecture");
  EXPECT_EQ(peek_label(slot("COMP1234 Lecture", "COMP1234", 0, 0)), "COMP1234 Lecture");
  EXPECT_EQ(peek_label(slot("Lecture", std::nullopt, 0, 0)), "Lecture");
  EXPECT_EQ(peek_label(slot("Lecture", "", 0, 0)), "Lecture");
}

// The order under test is recording, study block, class on now, class within 15 minutes, due item,
// unread mark, nothing. Each case holds lower-ranked activities as well, so a wrong order shows up
// as the wrong label.
TEST(NotchTexts, TheWingsFollowTheFirstActivityThatMatches) {
  NotchContent c;
  c.tz_offset_min = 0;
  // The quiz stands second in the list but falls due first. The case "due soon" would name the
  // essay if the list order were followed.
  c.due = {{"Essay", "COMP1234", kNow + 7 * kHourMs}, {"Quiz", std::nullopt, kNow + 2 * kHourMs}};
  c.classes = {slot("Lab", std::nullopt, kNow + 15 * kMin, kNow + kHourMs, {}, "#112233")};
  struct Case {
    const char* name;
    NotchContent content;
    bool unread;
    Text want;
  };
  // The lab is exactly 15 minutes away, the last moment at which it still counts as next, and so
  // it beats the quiz.
  NotchContent next = c;
  NotchContent later = c;
  later.classes[0].start += 1;  // 15 minutes and 1 ms away: not next; the quiz is due in 2 h
  NotchContent both = c;
  // The block has 90 seconds left, which round up to "2m left". The class added below is on at the
  // same time and must give way to the block.
  both.blocks = {slot("Revise", std::nullopt, kNow - kMin, kNow + 90'000, {}, "#445566")};
  both.classes.push_back(slot("Tute", "MATH1001", kNow - kMin, kNow + kHourMs));
  NotchContent on = c;
  // This class is already on and beats the lab, although it was added after it. Its unit serves as
  // the label in place of its title.
  on.classes.push_back(slot("Tute", "MATH1001", kNow - kMin, kNow + kHourMs, {}, "#778899"));
  NotchContent rec = both;
  // A label of only white space gives way to the word "Recording". The case also has a block, a
  // class on now and an unread mark, and the recording outranks them.
  rec.recording = Recording{" ", kNow - 61 * kMin};
  NotchContent none;
  const Case cases[] = {
      {"next class", next, false, {"Lab", "15m", "", "", "#112233", {}, 1}},
      {"due soon", later, false, {"Quiz", "12pm", "", "", {}, {}, 2}},
      {"block before class", both, false, {"Study", "2m left", "", "", "#445566", {}, 1}},
      {"class on now", on, false, {"MATH1001", "ends 1h", "", "", "#778899", {}, 1}},
      {"recording first", rec, true, {"Recording", "1h 1m", "", "", {}, {}, 4}},
      {"unread", none, true, {"", "", "", "", {}, {}, 3}},
      {"nothing", none, false, {}},
  };
  for (const auto& k : cases)
    EXPECT_EQ(text_for(phase::Rest{}, k.content, kNow, k.unread, {}), k.want) << k.name;
  // A hidden notch gives a wholly empty text, even with a class coming up, something unread and a
  // seen line at hand.
  EXPECT_EQ(text_for(phase::Hidden{}, next, kNow, true, "seen"), Text{});
  // An open notch still fills its wings from the activity but leaves both lines empty.
  Text open = text_for(phase::Open{}, next, kNow, false, {});
  EXPECT_EQ(open.label, "Lab");
  EXPECT_TRUE(open.line1.empty() && open.line2.empty());
  Text said = text_for(phase::Said{"Marks are out"}, next, kNow, false, {});
  EXPECT_EQ(said.line1, "Marks are out");
  // The spoken line fills line1 only. The detail still comes from the lab in 15 minutes, so the
  // wings carry on beside it.
  EXPECT_EQ(said.detail, "15m");
}

TEST(NotchTexts, PeekLines) {
  // Returns just the two lines, so the cases below don't depend on what the wings show.
  auto peek = [](const NotchContent& c, std::optional<std::string> seen = {}) {
    Text t = text_for(phase::Peek{}, c, kNow, false, seen);
    return std::pair{t.line1, t.line2};
  };
  // Neither the first entry nor the earliest one is right: the essay comes first but is due later,
  // and "Old" passed a minute ago and must be skipped. That leaves the quiz.
  const auto due = std::vector<Due>{{"Essay", "COMP1234", kNow + 7 * kHourMs},
                                    {"Quiz", std::nullopt, kNow + 30 * kMin},
                                    {"Old", std::nullopt, kNow - kMin}};
  NotchContent soon;
  soon.classes = {slot("Lecture", "COMP1234", kNow + 12 * kMin, kNow + kHourMs, "Room 2.01")};
  soon.due = due;
  EXPECT_EQ(peek(soon), (std::pair<std::string, std::string>{
                            "COMP1234 Lecture \u00b7 in 12 min \u00b7 Room 2.01",
                            "Next due: Quiz \u00b7 in 30 min"}));
  NotchContent titled;
  // With no place given, the line must end after the time, without another separator.
  titled.classes = {slot("COMP1234 Lecture", "COMP1234", kNow + 12 * kMin, kNow + kHourMs)};
  titled.due = {due[0]};
  EXPECT_EQ(peek(titled).first, "COMP1234 Lecture \u00b7 in 12 min");
  EXPECT_EQ(peek(titled).second, "Next due: Essay, COMP1234 \u00b7 today 5pm");
  // A seen line that is only white space gives way to the next due item.
  EXPECT_EQ(peek(titled, " \t ").second, "Next due: Essay, COMP1234 \u00b7 today 5pm");
  // A seen line is cleaned like published text, so the line break becomes a space, and it takes
  // the place of the next due item.
  EXPECT_EQ(peek(titled, "  Marks\nout ").second, "New: Marks out");

  NotchContent later;  // later today, and one tomorrow that starts sooner in the list
  later.classes = {slot("Tomorrow", std::nullopt, kNow + kDayMs, kNow + kDayMs + kHourMs),
                   slot("Tute", "MATH1001", kNow + 5 * kHourMs, kNow + 6 * kHourMs),
                   slot("Lab", std::nullopt, kNow + 3 * kHourMs + 5 * kMin, kNow + 4 * kHourMs)};
  // The earliest class that is still today wins, whatever its position: the lab at 1:05pm comes
  // before the tute at 3pm, and tomorrow's class at the head of the list is passed over.
  EXPECT_EQ(peek(later),
            (std::pair<std::string, std::string>{"Lab \u00b7 1:05pm", "Nothing due this week"}));
  NotchContent tomorrow;
  tomorrow.classes = {later.classes[0]};
  EXPECT_EQ(peek(tomorrow).first, "No more classes today");

  NotchContent on;
  on.classes = {slot("Lecture", "COMP1234", kNow - kMin, kNow + 25 * kMin, "Hall")};
  EXPECT_EQ(peek(on).first, "COMP1234 Lecture \u00b7 ends in 25m \u00b7 Hall");
  // The lecture is still on, but the study block takes the line. It shows its own title without
  // the unit, and "1h 30m left" instead of "ends in".
  on.blocks = {slot("Revise week 3", "COMP1234", kNow - kMin, kNow + 90 * kMin)};
  EXPECT_EQ(peek(on).first, "Study block: Revise week 3 \u00b7 1h 30m left");
}

// The side reported by the drag and the side shown can differ. While asking is off there is only
// one target, so a drag over the ask side is shown as filing and the second line stays empty.
// Before a side is reached, none is marked.
TEST(NotchTexts, DragLinesAndSide) {
  NotchContent c;
  c.unit = "COMP1234";
  struct Case {
    const char* name;
    bool ask;
    std::optional<DropSide> machine;
    std::optional<DropSide> side;
    const char* line2;
  } cases[] = {
      {"no side yet", true, std::nullopt, std::nullopt, "Ask Vessa about it"},
      {"ask side", true, DropSide::Ask, DropSide::Ask, "Ask Vessa about it"},
      {"file side", true, DropSide::File, DropSide::File, "Ask Vessa about it"},
      {"ask side while asking is off", false, DropSide::Ask, DropSide::File, ""},
  };
  for (const auto& k : cases) {
    c.ask = k.ask;
    Text t = text_for(phase::Drag{k.machine}, c, kNow, false, {});
    EXPECT_EQ(t.line1, "File to COMP1234") << k.name;
    EXPECT_EQ(t.line2, k.line2) << k.name;
    EXPECT_EQ(t.side, k.side) << k.name;
  }
  // Without a current unit the line falls back to general wording.
  EXPECT_EQ(text_for(phase::Drag{}, NotchContent{}, kNow, false, {}).line1, "File to your notes");
  // The side belongs to a drag alone; a peek on the same content must leave it unset.
  EXPECT_EQ(text_for(phase::Peek{}, c, kNow, false, {}).side, std::nullopt);
}

}  // namespace
