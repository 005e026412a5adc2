// The notch's shared record: the cleaning of published content, the text helpers, where the
// persona lives, and the publish and status commands.
#include <gtest/gtest.h>

#include "companion/notch/link.hpp"
#include "companion/notch/shared.hpp"
#include "companion/state.hpp"
#include "src/notch/fixture.hpp"

namespace {

using namespace app_lib::notch;
using namespace notch_test;
namespace settings = app_lib::settings;
using shell::json;

std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// White space and control characters turn into one space between words and into nothing at the
// ends. The limit of 80 includes the ellipsis: 80 x's pass unchanged, while 100 become 79 x's and
// the ellipsis. In the row of 78 x's, a space and ten y's, the cut at 79 would end on the space,
// so the result is only 79 characters long.
TEST(NotchPlain, CollapsesWhiteSpaceAndControlsAndCutsAtEightyCharacters) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"  a\tb\n\nc  ", "a b c"},
      {"one\x01two\x7fthree", "one two three"},
      {"no\u00a0break\u2003em\u0085next", "no break em next"},  // Unicode spaces and C1
      {"", ""},
      {" \t\r\n", ""},
      {repeat("x", 80), repeat("x", 80)},
      {repeat("x", 100), repeat("x", 79) + "\u2026"},
      // The 79th character is a space: trailing white space goes before the ellipsis.
      {repeat("x", 78) + " " + repeat("y", 10), repeat("x", 78) + "\u2026"},
      // Counted in characters, not bytes.
      {repeat("\u00e9", 81), repeat("\u00e9", 79) + "\u2026"},
  };
  for (const auto& c : cases) EXPECT_EQ(plain(c.in), c.out) << c.in;
}

TEST(NotchUnitCode, AcceptsFiveDigitsOrFourCapitalsAndFourDigits) {
  struct Case {
    const char* in;
    std::optional<std::string> out;
  } cases[] = {
      {"COMP1234", "COMP1234"},        {" COMP1234 ", "COMP1234"},  {"12345", "12345"},
      {"comp1234", std::nullopt},      {"COMP123", std::nullopt},   {"COMP12345", std::nullopt},
      {"1234", std::nullopt},          {"CO MP1234", std::nullopt}, {"", std::nullopt},
      {"\u00c9COM1234", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(unit_code(c.in), c.out) << c.in;
}

// Each pair of digits is divided by 255, so 80 in hex gives 128 / 255 and not exactly one half.
// Digits may be in either case. Unlike a unit code, a colour is not trimmed: a space on either
// side refuses it.
TEST(NotchHexRgb, AcceptsOnlyAHashAndSixHexDigits) {
  auto rgb = hex_rgb("#FF8000");
  ASSERT_TRUE(rgb);
  EXPECT_DOUBLE_EQ(rgb->red, 1.0);
  EXPECT_DOUBLE_EQ(rgb->green, 128 / 255.0);
  EXPECT_DOUBLE_EQ(rgb->blue, 0.0);
  EXPECT_TRUE(hex_rgb("#a0df49"));
  for (const char* bad : {"#12345", "navy", "#1234567", "a0df49 ", "#a0df4g", " #a0df49", ""})
    EXPECT_FALSE(hex_rgb(bad)) << bad;
}

// Gives only the three members named here. Unit, place and hue stay out of the JSON, so the reader
// has to accept their absence.
json slot(const std::string& title, std::int64_t start, std::int64_t end) {
  return {{"title", title}, {"start", start}, {"end", end}};
}

// A function that returns a value cannot use ASSERT, so a failed parse is recorded with its
// message and empty content is returned. The test then goes on and may report further mismatches
// that stem from the same failure.
NotchContent read(const json& j) {
  auto c = content_from_json(j);
  EXPECT_TRUE(c) << (c ? "" : c.error());
  return c ? c.value() : NotchContent{};
}

// Parsing and cleaning are two steps: content_from_json checks only types, and sanitised() then
// cuts, trims, clamps or drops what is of the right type but out of bounds. Nothing in this input
// may therefore be refused, not even the unknown member.
TEST(NotchContentCleaning, CutsListsAndCleansEveryText) {
  json classes = json::array();
  for (int i = 0; i < 20; ++i) classes.push_back(slot("class " + std::to_string(i), i, i + 1));
  json due = json::array();
  for (int i = 0; i < 12; ++i) due.push_back({{"title", "due " + std::to_string(i)}, {"at", i}});
  json in = {
      {"classes", classes},
      {"blocks",
       {{{"title", "a\tb\nc"},
         {"unit", " COMP1234 "},
         {"place", " \t"},
         {"hue", "#a0df49"},
         {"start", 100},
         {"end", 50}},
        {{"title", repeat("t", 100)},
         {"unit", "comp1234"},
         {"place", " Room  2 "},
         {"hue", "navy"}},
        {{"title", "x"}, {"hue", "#12345"}, {"unit", "12345"}}}},
      {"due", due},
      {"unit", "COMP123"},
      {"tzOffsetMin", 900},
      {"ask", true},
      {"recording", {{"label", repeat("r", 30)}, {"started", 7}}},
      {"unknown", "ignored"},
  };
  NotchContent c = read(in).sanitised();
  // Lists keep their first entries: of 20 classes, numbers 0 to 15 stay, and of 12 due items,
  // numbers 0 to 9. The last title is checked as well as the size, to show that the cut falls at
  // the end.
  ASSERT_EQ(c.classes.size(), 16u);
  EXPECT_EQ(c.classes.front().title, "class 0");
  EXPECT_EQ(c.classes.back().title, "class 15");
  ASSERT_EQ(c.due.size(), 10u);
  EXPECT_EQ(c.due.back().title, "due 9");
  ASSERT_EQ(c.blocks.size(), 3u);
  // The end of 50 lies before the start of 100 and is raised to it, so a cleaned slot never ends
  // before it starts. The place held only white space and becomes no value rather than an empty
  // string.
  EXPECT_EQ(c.blocks[0], (Slot{"a b c", "COMP1234", std::nullopt, "#a0df49", 100, 100}));
  // A unit or hue that doesn't match its pattern is dropped while the slot itself stays. Times
  // that were left out read as 0.
  EXPECT_EQ(c.blocks[1],
            (Slot{repeat("t", 79) + "\u2026", std::nullopt, "Room 2", std::nullopt, 0, 0}));
  EXPECT_EQ(c.blocks[2].hue, std::nullopt);
  EXPECT_EQ(c.blocks[2].unit, "12345");
  EXPECT_EQ(c.unit, std::nullopt);
  // The offset is held within 14 hours either way: 900 minutes becomes 840, and -2000 further down
  // becomes -840.
  EXPECT_EQ(c.tz_offset_min, 840);
  EXPECT_TRUE(c.ask);
  // The label of a recording has its own limit of 24 characters and, unlike a title, is cut
  // without an ellipsis.
  EXPECT_EQ(c.recording, (Recording{repeat("r", 24), 7}));

  EXPECT_EQ(read({{"tzOffsetMin", -2000}}).sanitised().tz_offset_min, -840);
  EXPECT_EQ(read(json::object()).sanitised(), NotchContent{});
  // Null counts as absent for these two members. No cleaning is done here, so the parser alone
  // must treat it so.
  EXPECT_EQ(read({{"unit", nullptr}, {"recording", nullptr}}), NotchContent{});
}

// One value of the wrong type refuses the whole content, not just its entry. Numbers must also fit
// their field: 5000000000 is beyond 32 bits and 18446744073709551615 beyond a signed 64-bit
// integer, so both fail here instead of wrapping round before the clamp could see them. Null is
// refused for a title and for `ask`, although a unit may be null.
TEST(NotchContentCleaning, RefusesContentOfTheWrongShape) {
  const json bad[] = {
      json::array(),
      {{"classes", {{{"title", nullptr}}}}},
      {{"classes", {{{"title", "x"}, {"start", 1.5}}}}},
      {{"due", {{{"at", "soon"}}}}},
      {{"classes", "none"}},
      {{"ask", nullptr}},
      {{"tzOffsetMin", 5000000000LL}},
      {{"recording", {{"started", 18446744073709551615ULL}}}},
      {{"unit", 5}},
  };
  for (const auto& j : bad) EXPECT_FALSE(content_from_json(j)) << j.dump();
}

// The defaults are the values most cases share, so a case spells out only what it changes. The
// arguments are all strings in a fixed order, and a swapped pair would still compile.
settings::Settings with(std::string home, std::string orb = "on", std::string no_notch = "nothing",
                        std::string peek = "hover", std::string sneak = "on") {
  settings::Settings s;
  s.vessaHome = std::move(home);
  s.floatingOrb = std::move(orb);
  s.vessaNoNotch = std::move(no_notch);
  s.vessaPeek = std::move(peek);
  s.vessaSneak = std::move(sneak);
  return s;
}

TEST(NotchPrefsAndStatus, ResolveWherePersonaLives) {
  struct Case {
    settings::Settings s;
    std::optional<std::string> recorded;
    bool has_notch;
    Home home;
    Placement placement;
  } cases[] = {
      {with("auto", "off"), "notch", false, Home::MenuBar, Placement::Nothing},
      {with("auto", "on"), "notch", true, Home::Notch, Placement::Notch},
      // Left to the program, a display without a notch gets the orb whatever the stand-in.
      {with("auto", "on"), std::nullopt, false, Home::Notch, Placement::Orb},
      {with("auto", "on", "pill"), "notch", false, Home::Notch, Placement::Orb},
      {with("notch", "on", "pill"), "notch", false, Home::Notch, Placement::Pill},
      {with("notch", "on", "orb"), "notch", false, Home::Notch, Placement::Orb},
      {with("notch", "on", "Pill"), "notch", false, Home::Notch, Placement::Nothing},
      {with("orb"), "notch", true, Home::Orb, Placement::Orb},
      {with("menubar"), "orb", true, Home::MenuBar, Placement::Nothing},
      // An install that kept its orb keeps it until the student picks a home.
      {with("auto", "on"), "orb", true, Home::Orb, Placement::Orb},
      {with("auto", "off"), "orb", false, Home::MenuBar, Placement::Nothing},
      {with("Notch"), "orb", true, Home::Orb, Placement::Orb},
  };
  for (const auto& c : cases) {
    NotchPrefs p = resolve_prefs(c.s, c.recorded);
    EXPECT_EQ(p.home, c.home) << c.s.vessaHome;
    EXPECT_EQ(placement_for(p, c.has_notch), c.placement) << c.s.vessaHome;
  }
  // Exact case matters here too, with opposite results: "Click" is not "click", so peeking on
  // hover stays on, while "On" is not "on", so sneak stays off.
  EXPECT_TRUE(resolve_prefs(with("auto", "on", "nothing", "Click"), {}).peek_on_hover);
  EXPECT_FALSE(resolve_prefs(with("auto", "on", "nothing", "click"), {}).peek_on_hover);
  EXPECT_FALSE(resolve_prefs(with("auto", "on", "nothing", "hover", "off"), {}).sneak);
  EXPECT_FALSE(resolve_prefs(with("auto", "on", "nothing", "hover", "On"), {}).sneak);
}

// The offer needs several things at once: a persona living in the orb, a display with a notch, an
// offer still pending and a home setting that was left at "auto". Each later line breaks one of
// them and must lose the offer.
TEST(NotchPrefsAndStatus, TheNotchIsOfferedOnceToAnInstallThatKeptItsOrb) {
  NotchPrefs orb = resolve_prefs(with("auto"), "orb");
  EXPECT_TRUE(status_of(orb, true, false, true, "auto").offer);
  EXPECT_FALSE(status_of(orb, false, false, true, "auto").offer);  // no notch to move to
  EXPECT_FALSE(status_of(orb, true, false, false, "auto").offer);  // answered already
  NotchPrefs chosen = resolve_prefs(with("orb"), "orb");
  EXPECT_FALSE(status_of(chosen, true, false, true, "orb").offer);  // chose the orb itself
  NotchPrefs fresh = resolve_prefs(with("auto"), "notch");
  // The offer is pending and the display has a notch, but this persona already lives there.
  EXPECT_FALSE(status_of(fresh, true, false, true, "auto").offer);
}

TEST_F(NotchCommands, PublishStoresCleanedContentFromTheMainWindowOnly) {
  auto panel = std::make_shared<RecordingPanel>();
  set_panel(panel);
  // The lecture ends before it starts and the unit has outer spaces, so the stored values can show
  // that the command cleans content before it keeps it.
  json content = {{"unit", " COMP1234 "}, {"ask", true}, {"classes", {slot("Lecture", 1, 0)}}};
  EXPECT_EQ(call("vessa_notch_publish", {{"content", content}}).value(), nullptr);
  made.platform->drain();
  // The panel's calls are read only after the platform is drained, so that a refresh queued by the
  // command is counted. One publish must give exactly one refresh.
  EXPECT_EQ(panel->calls, std::vector<std::string>{"refresh"});
  NotchContent stored = with_shared([](Shared& s) { return s.content; });
  EXPECT_EQ(stored.unit, "COMP1234");
  EXPECT_EQ(stored.classes.at(0).end, 1);
  EXPECT_TRUE(can_ask());

  // The content sent here is valid, so only the label of the calling window can be the reason for
  // the refusal.
  for (const char* label : {"vessa-popover", "vessa-orb"}) {
    auto refused = call("vessa_notch_publish", {{"content", json::object()}}, label);
    EXPECT_EQ(refused.error(), kPublishRefused);
  }
  auto malformed = call("vessa_notch_publish", {{"content", {{"classes", 3}}}});
  EXPECT_TRUE(malformed.is_error());
  EXPECT_NE(malformed.error().find("`content`"), std::string::npos) << malformed.error();
  EXPECT_TRUE(call("vessa_notch_publish", json::object()).is_error());
  // Three kinds of failed publish came before this: a wrong window, content of the wrong shape and
  // a missing argument. None may have touched the record, not even in part.
  EXPECT_EQ(with_shared([](Shared& s) { return s.content; }), stored);

  // Each publish replaces the whole content.
  call("vessa_notch_publish", {{"content", json::object()}});
  EXPECT_EQ(with_shared([](Shared& s) { return s.content; }), NotchContent{});
}

// The answer is compared as dumped text and not as a JSON value, because only the text fixes the
// order of the keys. The first call comes from the popover, which may ask for the status although
// it may not publish.
TEST_F(NotchCommands, StatusAnswersItsFiveKeysInOrder) {
  settings({{"vessaHome", "notch"}, {"vessaNoNotch", "pill"}});
  auto answer = call("vessa_notch_status", json::object(), "vessa-popover");
  EXPECT_EQ(answer.value().dump(),
            R"({"home":"notch","placement":"pill","notch":false,"offer":false,"docked":false})");

  with_shared([](Shared& s) { s.notch = s.docked = true; });
  app_lib::companion::VessaState state;
  state.home = "orb";
  state.offer = true;
  app_lib::companion::save_state(app(), state);
  // Clearing the settings takes away the chosen home, so the "orb" in the saved state decides.
  // With the notch flag set above, the pending offer can then show.
  settings(json::object());
  EXPECT_EQ(call("vessa_notch_status").value().dump(),
            R"({"home":"orb","placement":"orb","notch":true,"offer":true,"docked":true})");
}

TEST_F(NotchCommands, HomeCommandsReapplyThePlacementAndSpendTheOfferOnce) {
  EXPECT_EQ(call("vessa_apply_home").value(), nullptr);
  made.platform->drain();
  EXPECT_EQ(notch->calls, std::vector<std::string>{"apply"});

  // No offer pending: the state file is left as it is.
  app_lib::companion::VessaState state;
  state.home = "orb";
  app_lib::companion::save_state(app(), state);
  // The earliest file time serves as a marker: a rewrite, even with the same contents, would move
  // it to the present.
  std::filesystem::last_write_time(state_file(), std::filesystem::file_time_type{});
  EXPECT_EQ(call("vessa_home_offer").value(), nullptr);
  made.platform->drain();
  EXPECT_EQ(std::filesystem::last_write_time(state_file()), std::filesystem::file_time_type{});
  // The placement is applied again even when there was no offer to spend.
  EXPECT_EQ(notch->calls, (std::vector<std::string>{"apply", "apply"}));

  state.offer = true;
  app_lib::companion::save_state(app(), state);
  call("vessa_home_offer");
  // The state is read straight after the answer, without a drain, so the offer must already be
  // spent on disk when the command answers. The recorded home has to survive that write.
  EXPECT_FALSE(app_lib::companion::load_state(app()).offer);
  EXPECT_EQ(app_lib::companion::load_state(app()).home, "orb");
}

}  // namespace
