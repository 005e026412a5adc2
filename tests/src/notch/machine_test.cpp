// The notch's state machine: every row of its transition table and the consequences that
// follow from it.
#include <gtest/gtest.h>

#include "companion/notch/machine.hpp"

namespace {

using namespace app_lib::notch;
using K = Effect::Kind;
using Effects = std::vector<Effect>;

// Builds an expected effect. Whole effects are compared, so a timer must name its exact ticket,
// while effects that arm nothing are expected with 0.
Effect fx(K k, std::uint64_t ticket = 0) { return {k, ticket}; }
// The side is part of the comparison, so files sent to the wrong half fail the row.
Effect dropped(DropSide side) { return {K::DropFiles, 0, side}; }

// Puts a machine straight into a phase without playing the inputs that lead there. With the ticket
// at 10, a newly armed timer must carry 11, a timer input with 10 is current, and 9 or 3 is stale.
Machine at(Phase phase, bool hovering = false) {
  Machine m;
  m.phase = std::move(phase);
  m.hovering = hovering;
  m.ticket = 10;
  return m;
}

// One row: the machine before, the input and the preferences; what it becomes and returns.
struct Row {
  // Printed when a check fails, as the loop would otherwise not say which row it was.
  const char* name;
  Machine before;
  Input in;
  Phase after;
  // Order counts: the lists are compared element by element, so the right effects in the wrong
  // sequence fail.
  Effects effects;
  // Both preferences are on unless a row ends with its own values. Peek decides whether hovering
  // may open a peek, and sneak whether a Sneak line may show; a Say line shows even when sneak is
  // off.
  bool peek = true, sneak = true;
};

TEST(NotchMachine, FollowsItsTransitionTable) {
  const auto Rest = phase::Rest{};
  const auto Peek = phase::Peek{};
  const auto Open = phase::Open{};
  const auto Hidden = phase::Hidden{};
  const auto Said = phase::Said{"hello"};
  // A drag that has not moved yet and so has no side. The first move must therefore redraw even
  // when it lands on the file side.
  const auto DragNone = phase::Drag{};
  const auto DragFile = phase::Drag{DropSide::File};
  const auto DragAsk = phase::Drag{DropSide::Ask};
  // A timer acts only if its ticket is current, the phase still fits and the pointer is where the
  // timer expects it: HoverTimer{10} turns a hovered rest into a peek, but does nothing once the
  // pointer has left or the body is open. Leaving an open body gives CloseBody before Render;
  // opening gives See, Render, OpenBody, and a drop to ask puts DropFiles before these. New lines
  // show only over a rest or another line, never over a peek, a body or a drag.
  const Row rows[] = {
      {"suppress hides a resting notch", at(Rest), input::Suppress{true}, Hidden, {fx(K::Render)}},
      {"suppress closes an open body",
       at(Open),
       input::Suppress{true},
       Hidden,
       {fx(K::CloseBody), fx(K::Render)}},
      {"suppress drops a said line", at(Said), input::Suppress{true}, Hidden, {fx(K::Render)}},
      {"hidden stays hidden", at(Hidden), input::Suppress{true}, Hidden, {}},
      {"unsuppress shows the rest", at(Hidden), input::Suppress{false}, Rest, {fx(K::Render)}},
      {"unsuppress while shown", at(Peek), input::Suppress{false}, Peek, {}},
      {"click while hidden", at(Hidden), input::Click{}, Hidden, {}},
      {"sneak while hidden", at(Hidden), input::Sneak{"hi"}, Hidden, {}},
      {"enter at rest arms the hover", at(Rest), input::Enter{}, Rest, {fx(K::ArmHover, 11)}},
      {"enter while saying", at(Said), input::Enter{}, Said, {fx(K::ArmHover, 11)}},
      {"enter without peeking", at(Rest), input::Enter{}, Rest, {}, false},
      // A crossing voids the said line's timer, so the line gets a new one and still ends.
      {"enter a line without peeking",
       at(Said),
       input::Enter{},
       Said,
       {fx(K::ArmSneak, 11)},
       false},
      {"leave while saying", at(Said, true), input::Leave{}, Said, {fx(K::ArmSneak, 11)}},
      {"enter while open", at(Open), input::Enter{}, Open, {}},
      {"leave a peek arms the leave", at(Peek, true), input::Leave{}, Peek, {fx(K::ArmLeave, 11)}},
      {"leave the rest", at(Rest, true), input::Leave{}, Rest, {}},
      {"hover timer peeks",
       at(Rest, true),
       input::HoverTimer{10},
       Peek,
       {fx(K::See), fx(K::Render)}},
      {"hover timer turns a line into a peek",
       at(Said, true),
       input::HoverTimer{10},
       Peek,
       {fx(K::See), fx(K::Render)}},
      {"stale hover timer", at(Rest, true), input::HoverTimer{9}, Rest, {}},
      {"hover timer after leaving", at(Rest, false), input::HoverTimer{10}, Rest, {}},
      {"hover timer while open", at(Open, true), input::HoverTimer{10}, Open, {}},
      {"leave timer ends the peek", at(Peek), input::LeaveTimer{10}, Rest, {fx(K::Render)}},
      {"leave timer while back inside", at(Peek, true), input::LeaveTimer{10}, Peek, {}},
      {"stale leave timer", at(Peek), input::LeaveTimer{3}, Peek, {}},
      {"click opens", at(Rest), input::Click{}, Open, {fx(K::See), fx(K::Render), fx(K::OpenBody)}},
      {"click opens a peek",
       at(Peek),
       input::Click{},
       Open,
       {fx(K::See), fx(K::Render), fx(K::OpenBody)}},
      {"click closes", at(Open), input::Click{}, Rest, {fx(K::CloseBody), fx(K::Render)}},
      {"toggle during a drag opens",
       at(DragFile),
       input::Toggle{},
       Open,
       {fx(K::See), fx(K::Render), fx(K::OpenBody)}},
      {"toggle closes", at(Open), input::Toggle{}, Rest, {fx(K::CloseBody), fx(K::Render)}},
      {"swipe down opens",
       at(Said),
       input::Swipe{false},
       Open,
       {fx(K::See), fx(K::Render), fx(K::OpenBody)}},
      {"swipe down while open", at(Open), input::Swipe{false}, Open, {}},
      {"swipe up at rest", at(Rest), input::Swipe{true}, Rest, {}},
      {"swipe up closes", at(Open), input::Swipe{true}, Rest, {fx(K::CloseBody), fx(K::Render)}},
      {"swipe up ends a peek", at(Peek), input::Swipe{true}, Rest, {fx(K::Render)}},
      {"close ends a line", at(Said), input::Close{}, Rest, {fx(K::Render)}},
      {"close ends a peek", at(Peek), input::Close{}, Rest, {fx(K::Render)}},
      {"close closes", at(Open), input::Close{}, Rest, {fx(K::CloseBody), fx(K::Render)}},
      {"close at rest", at(Rest), input::Close{}, Rest, {}},
      {"close during a drag", at(DragAsk), input::Close{}, DragAsk, {}},
      {"outside click closes",
       at(Open),
       input::OutsideClick{},
       Rest,
       {fx(K::CloseBody), fx(K::Render)}},
      {"outside click ignores a peek", at(Peek), input::OutsideClick{}, Peek, {}},
      {"drag enters", at(Said), input::DragEnter{}, DragNone, {fx(K::Render)}},
      {"drag enters an open body", at(Open), input::DragEnter{}, Open, {}},
      {"first move", at(DragNone), input::DragMove{DropSide::File}, DragFile, {fx(K::Render)}},
      {"move across", at(DragFile), input::DragMove{DropSide::Ask}, DragAsk, {fx(K::Render)}},
      {"move on the same side", at(DragAsk), input::DragMove{DropSide::Ask}, DragAsk, {}},
      {"move without a drag", at(Rest), input::DragMove{DropSide::Ask}, Rest, {}},
      {"drag leaves while hovering", at(DragFile, true), input::DragLeave{}, Peek, {fx(K::Render)}},
      {"drag leaves", at(DragFile), input::DragLeave{}, Rest, {fx(K::Render)}},
      {"drag leave without a drag", at(Peek), input::DragLeave{}, Peek, {}},
      {"drop to ask opens",
       at(DragAsk),
       input::Drop{DropSide::Ask},
       Open,
       {dropped(DropSide::Ask), fx(K::See), fx(K::Render), fx(K::OpenBody)}},
      {"drop to file",
       at(DragFile),
       input::Drop{DropSide::File},
       Rest,
       {dropped(DropSide::File), fx(K::Render)}},
      {"drop without a drag", at(Rest), input::Drop{DropSide::File}, Rest, {}},
      {"sneak shows a line",
       at(Rest),
       input::Sneak{"  New\tmark  "},
       phase::Said{"New mark"},
       {fx(K::ArmSneak, 11), fx(K::Render)}},
      {"sneak replaces a line",
       at(Said),
       input::Sneak{"next"},
       phase::Said{"next"},
       {fx(K::ArmSneak, 11), fx(K::Render)}},
      {"blank sneak", at(Rest), input::Sneak{" \t "}, Rest, {}},
      {"sneak when sneaking is off", at(Rest), input::Sneak{"hi"}, Rest, {}, true, false},
      {"say when sneaking is off",
       at(Rest),
       input::Say{"hi"},
       phase::Said{"hi"},
       {fx(K::ArmSneak, 11), fx(K::Render)},
       true,
       false},
      {"blank say", at(Rest), input::Say{""}, Rest, {}},
      {"sneak while peeking", at(Peek), input::Sneak{"hi"}, Peek, {}},
      {"sneak while open", at(Open), input::Sneak{"hi"}, Open, {}},
      {"say during a drag", at(DragFile), input::Say{"hi"}, DragFile, {}},
      {"sneak timer ends the line", at(Said), input::SneakTimer{10}, Rest, {fx(K::Render)}},
      {"stale sneak timer", at(Said), input::SneakTimer{9}, Said, {}},
      {"sneak timer at rest", at(Rest), input::SneakTimer{10}, Rest, {}},
  };
  for (const auto& row : rows) {
    // The rows are constant and a step changes the machine, so each row runs on its own copy and
    // none depends on an earlier one.
    Machine m = row.before;
    Effects got = m.step(row.in, row.peek, row.sneak);
    EXPECT_EQ(m.phase, row.after) << row.name;
    EXPECT_EQ(got, row.effects) << row.name;
  }
}

// Entering, leaving, suppressing and showing a line move the ticket on, which makes any timer
// already running stale. Clicks, drops and blank lines leave it at 10; after a click it is the new
// phase that disarms an old hover timer, as the table shows for an open body. Hovering follows
// Enter and Leave, and Suppress clears it.
TEST(NotchMachine, TicketsAndHoveringMoveAsThePointerDoes) {
  struct Case {
    const char* name;
    Machine before;
    Input in;
    // Every case starts from ticket 10, so 11 means the step advanced it once and 10 that it left
    // it alone.
    std::uint64_t ticket;
    bool hovering;
    // The first case turns this off: Enter then arms no timer, yet the ticket must still advance.
    bool peek = true;
  } cases[] = {
      {"enter without peeking still advances", at(phase::Rest{}), input::Enter{}, 11, true, false},
      {"enter while open", at(phase::Open{}), input::Enter{}, 11, true},
      {"leave", at(phase::Rest{}, true), input::Leave{}, 11, false},
      {"suppress", at(phase::Open{}, true), input::Suppress{true}, 11, false},
      {"a line", at(phase::Rest{}, true), input::Sneak{"x"}, 11, true},
      {"a blank line", at(phase::Rest{}), input::Sneak{" "}, 10, false},
      {"a click", at(phase::Rest{}, true), input::Click{}, 10, true},
      {"a drop", at(phase::Drag{DropSide::Ask}), input::Drop{DropSide::Ask}, 10, false},
  };
  for (auto& c : cases) {
    Machine m = c.before;
    // The returned effects are dropped here because the table above already checks them.
    m.step(c.in, c.peek, true);
    EXPECT_EQ(m.ticket, c.ticket) << c.name;
    EXPECT_EQ(m.hovering, c.hovering) << c.name;
  }
}

// A run of inputs, each timer fired with the ticket it was armed with.
struct Inputs {
  // Lives through a whole run, unlike the table's machines, so each step builds on the last. Every
  // run first sends Suppress{false} to make sure the notch is showing.
  Machine m;
  bool peek = true, sneak = true;
  // Holds the latest ticket of any timer kind, and 0 before the first. The next armed timer
  // overwrites it, so a run that wants to fire an older timer must copy it first.
  std::uint64_t last_timer = 0;
  // Steps with the run's preferences and notes the ticket of any timer armed. Without this the
  // runs would have to know the ticket numbers in advance.
  Effects step(const Input& in) {
    Effects out = m.step(in, peek, sneak);
    for (const auto& e : out)
      if (e.kind == K::ArmHover || e.kind == K::ArmLeave || e.kind == K::ArmSneak)
        last_timer = e.ticket;
    return out;
  }
};

// Time is not simulated: a timer goes off when the run sends its input, so a late timer is simply
// one sent after the pointer has moved again.
TEST(NotchMachine, PointerAndTimersPlayOutAsTheStudentSeesThem) {
  {
    // In and out within 0.3 s: the first hover timer is stale and nothing peeks.
    Inputs r;
    r.step(input::Suppress{false});
    r.step(input::Enter{});
    std::uint64_t first = r.last_timer;
    // Leaving a rest arms nothing but still advances the ticket, so the hover timer saved above no
    // longer matches. The pointer being outside would stop it too.
    r.step(input::Leave{});
    EXPECT_TRUE(r.step(input::HoverTimer{first}).empty());
    EXPECT_EQ(r.m.phase, Phase{phase::Rest{}});
  }
  {
    // Out of a peek and back within 0.15 s: the peek stays.
    Inputs r;
    r.step(input::Suppress{false});
    r.step(input::Enter{});
    // Nothing happened since Enter, so this ticket is current and the peek opens.
    r.step(input::HoverTimer{r.last_timer});
    // Stops the test here if there is no peek, since the steps below would then prove nothing
    // about keeping one.
    ASSERT_EQ(r.m.phase, Phase{phase::Peek{}});
    r.step(input::Leave{});
    // Copied before the pointer returns, as the next Enter might arm a timer of its own. Being
    // inside again is enough to keep the peek, even for a leave timer whose ticket matches.
    std::uint64_t leaving = r.last_timer;
    r.step(input::Enter{});
    EXPECT_TRUE(r.step(input::LeaveTimer{leaving}).empty());
    EXPECT_EQ(r.m.phase, Phase{phase::Peek{}});
  }
  {
    // A second line restarts the four seconds: the first line's timer is stale.
    Inputs r;
    r.step(input::Suppress{false});
    r.step(input::Sneak{"one"});
    // Copied now because the second line arms its own timer and overwrites last_timer.
    std::uint64_t first = r.last_timer;
    r.step(input::Sneak{"two"});
    EXPECT_TRUE(r.step(input::SneakTimer{first}).empty());
    EXPECT_EQ(r.m.phase, Phase{phase::Said{"two"}});
    // The second line's own timer is current, so it ends the line with a single redraw.
    EXPECT_EQ(r.step(input::SneakTimer{r.last_timer}), Effects{fx(K::Render)});
  }
  {
    // Without peeking on hover, a line whose timer the pointer overtook stays until another
    // input leaves it.
    Inputs r;
    r.peek = false;
    r.step(input::Suppress{false});
    r.step(input::Sneak{"stays"});
    std::uint64_t timer = r.last_timer;
    // The crossing advances the ticket and, with peeking off, arms a new sneak timer for the line
    // as in the table. The ticket copied before it is then stale and cannot end the line.
    r.step(input::Enter{});
    EXPECT_TRUE(r.step(input::SneakTimer{timer}).empty());
    EXPECT_EQ(r.m.phase, Phase{phase::Said{"stays"}});
    // A click opens the body straight from a said line; no peek or rest is needed in between.
    r.step(input::Click{});
    EXPECT_EQ(r.m.phase, Phase{phase::Open{}});
  }
  {
    // Once suppressed, nothing but Suppress (false) brings it back.
    Inputs r;
    r.step(input::Suppress{false});
    r.step(input::Click{});
    r.step(input::Suppress{true});
    // Each item is wrapped in Input because a braced list needs one common type. The inputs run on
    // the same machine one after another, so none may leave something behind that lets the next
    // one through.
    for (Input in : {Input{input::Enter{}}, Input{input::Click{}}, Input{input::Sneak{"x"}},
                     Input{input::DragEnter{}}})
      EXPECT_TRUE(r.step(in).empty());
    EXPECT_EQ(r.m.phase, Phase{phase::Hidden{}});
    // Only a redraw comes back: the line sent while hidden was dropped, not kept, or a sneak timer
    // would be armed here as well.
    EXPECT_EQ(r.step(input::Suppress{false}), Effects{fx(K::Render)});
  }
}

}  // namespace
