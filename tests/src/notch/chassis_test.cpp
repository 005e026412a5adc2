// The panel's logic against stand-ins for the windows, the displays and the clock: placement
// passes, the state machine's effects, the morph, the docked body, drops and the pill.
#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "companion/notch/chassis.hpp"
#include "shell/testing/test_platform.hpp"

namespace {

using namespace app_lib::notch;
namespace fs = std::filesystem;

// Time stands still until a test calls advance(), so delays, morphs and hour-long waits run at
// once and with the same result each time. One-shot and repeating timers share the map and the id
// counter, which starts at 1.
struct FakeClock : Clock {
  double t = 1000;
  std::int64_t epoch = 1'700'000'000'000;
  struct Timer {
    double due, every;
    std::function<void()> work;
  };
  std::map<std::uint64_t, Timer> timers;
  std::uint64_t next = 0;
  // Wall time moves with t: 3600 s of advance() add 3,600,000 ms to epoch, so deadlines kept in
  // milliseconds and timers kept in seconds pass together.
  std::int64_t now_ms() override { return epoch + std::int64_t((t - 1000) * 1000); }
  double seconds() override { return t; }
  std::uint64_t after(double s, std::function<void()> w) override {
    timers[++next] = {t + s, 0, std::move(w)};
    return next;
  }
  std::uint64_t repeating(double s, std::function<void()> w) override {
    timers[++next] = {t + s, s, std::move(w)};
    return next;
  }
  void cancel(std::uint64_t id) override { timers.erase(id); }
  // Runs every timer that falls due up to `to`, in time order.
  void run_until(double to) {
    for (;;) {
      // The earliest timer is searched for again on each turn because the work may add or cancel
      // timers. On equal due times min_element gives the lowest id, so timers set first run first.
      auto it = std::min_element(timers.begin(), timers.end(),
                                 [](auto& a, auto& b) { return a.second.due < b.second.due; });
      if (it == timers.end() || it->second.due > to) break;
      // The max keeps time from going back when a timer was set with a due time already behind t.
      t = std::max(t, it->second.due);
      auto id = it->first;
      // The work is copied out because erasing the entry would destroy the function, and it may
      // also cancel its own timer while running.
      auto work = it->second.work;
      // Rescheduling comes before the call so that a repeating timer can cancel itself. The next
      // time counts from the due time, not from when the work ran, so the period doesn't drift.
      if (it->second.every > 0)
        it->second.due += it->second.every;
      else
        timers.erase(it);
      work();
      (void)id;
    }
    t = to;
  }
  void advance(double s) { run_until(t + s); }
};

// The host and the surface write to one Log, so a test can compare the order of calls made on
// either.
struct Log {
  std::vector<std::string> calls;
  void add(std::string s) { calls.push_back(std::move(s)); }
  bool has(const std::string& s) const {
    return std::find(calls.begin(), calls.end(), s) != calls.end();
  }
  std::size_t count(const std::string& s) const {
    return std::size_t(std::count(calls.begin(), calls.end(), s));
  }
};

struct FakeHost : Host {
  Log& log;
  NotchPrefs p;
  // Null until a test sets it, so the chassis also runs without a popover window.
  std::shared_ptr<shell::testing::FakeWindow> pop;
  std::vector<std::pair<fs::path, std::optional<std::string>>> filed;
  std::vector<Held> held;
  explicit FakeHost(Log& l) : log(l) {}
  NotchPrefs prefs() override { return p; }
  void set_orb(bool on) override { log.add(on ? "orb on" : "orb off"); }
  std::shared_ptr<shell::Window> popover() override { return pop; }
  void show_popover() override { log.add("show popover"); }
  void hide_popover() override { log.add("hide popover"); }
  void dock(bool d) override { log.add(d ? "dock" : "undock"); }
  void dropped(const Held& h) override { held.push_back(h); }
  void intent(const json& i) override { log.add("intent " + i.dump()); }
  void show_main() override { log.add("show main"); }
  void file(const fs::path& path, const std::optional<std::string>& unit) override {
    filed.emplace_back(path, unit);
  }
  // The coordinates are cut to whole numbers, which keeps the expected strings free of decimals.
  void popover_under(double x, double y, double w, double h) override {
    log.add("under " + std::to_string(int(x)) + "," + std::to_string(int(y)) + " " +
            std::to_string(int(w)) + "x" + std::to_string(int(h)));
  }
  void home_changed() override { log.add("home changed"); }
  void said(const std::string& text, bool bad) override {
    log.add("said " + text + (bad ? " (bad)" : ""));
  }
};

// Keeps just the last frame, alpha and view it was given, so a test reads the state after the
// latest step. Showing and hiding change a flag and leave no entry in the log.
struct FakeSurface : Surface {
  Log& log;
  bool shown = false;
  double alpha = 1;
  Frame frame;
  ViewState view;
  std::string name;
  explicit FakeSurface(Log& l) : log(l) {}
  bool visible() const override { return shown; }
  void show() override { shown = true; }
  void hide() override { shown = false; }
  void place(const Frame& f) override {
    frame = f;
    ++places;
  }
  // Counts the calls to place(), one for each drawn step of a morph, for the test of the drawing
  // rate.
  int places = 0;
  void set_alpha(double a) override { alpha = a; }
  void set_raised(bool r) override { log.add(r ? "raised" : "lowered"); }
  void redraw(const ViewState& v) override { view = v; }
  void set_name(const std::string& n) override { name = n; }
};

struct FakeDesk : Desk {
  std::vector<Screen> list;
  bool full = false, down = false, reduce = false;
  Point at;
  // Tests raise this by hand to act as drags seen elsewhere on the desk.
  std::uint64_t drags = 0;
  std::vector<Screen> screens() override { return list; }
  bool full_screen() override { return full; }
  Point pointer() override { return at; }
  bool left_button_down() override { return down; }
  bool reduce_motion() override { return reduce; }
  std::uint64_t drags_seen() override { return drags; }
};

const Rect kDisplay{0, 0, 1512, 982};

class ChassisTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The shared state outlives a fixture, so it is cleared before and after each test to keep one
    // test's hold, unit or docked flag out of the next.
    reset_shared();
    auto h = std::make_unique<FakeHost>(log);
    auto s = std::make_unique<FakeSurface>(log);
    auto d = std::make_unique<FakeDesk>();
    // The plain pointers are taken before the unique_ptrs move into the station, which then owns
    // the fakes. The fixture only borrows them.
    host = h.get();
    surface = s.get();
    desk = d.get();
    // A notch 200 wide and 32 high in the middle of the display: 1512 less 656 on either side
    // leaves 200.
    desk->list = {make_screen(kDisplay, {0, 0, 1512, 957}, {656, 656, 32}, true, false)};
    station.install(std::move(h), std::move(s), std::move(d));
  }
  void TearDown() override {
    // The fakes refer to log, and members are destroyed in reverse order, so log goes before
    // station. Resetting here happens while both still exist.
    station.reset();
    reset_shared();
  }
  template <typename F>
  void with(F f) {
    station.with([&](Chassis& c) { f(c); });
  }
  const Chassis& chassis() {
    const Chassis* out = nullptr;
    // Relies on the station running the work at once. Called from inside another with(), the work
    // would be put off and out would still be null at the return.
    station.with([&](Chassis& c) { out = &c; });
    return *out;
  }
  Phase phase() { return chassis().machine().phase; }
  static std::shared_ptr<shell::testing::FakeWindow> popover() {
    shell::WindowConfig c;
    c.label = "vessa-popover";
    return std::make_shared<shell::testing::FakeWindow>(c);
  }
  void apply(bool force = true) {
    with([&](Chassis& c) { c.apply(force); });
  }
  void open() {
    apply();
    with([](Chassis& c) { c.click(); });
    // Half a second outlasts the morph, so callers start from a body at its full size.
    clock.advance(0.5);
  }

  FakeClock clock;
  Station station{clock};
  Log log;
  FakeHost* host = nullptr;
  FakeSurface* surface = nullptr;
  FakeDesk* desk = nullptr;
};

TEST_F(ChassisTest, APassPlacesTheNotchAtRestAndTellsTheMainWindowOnce) {
  apply();
  EXPECT_TRUE(std::holds_alternative<phase::Rest>(phase()));
  EXPECT_TRUE(surface->shown);
  // The frame includes the ears: 656 - 6 = 650 across and 200 + 2 × 6 = 212 wide. With y upwards,
  // its lower edge is at 982 - 32 = 950.
  EXPECT_EQ(surface->frame, (Frame{650, 950, 212, 32, {200, 32, 6, 10}}));
  EXPECT_EQ(surface->name, "Vessa");
  EXPECT_TRUE(with_shared([](Shared& s) { return s.live && s.notch; }));
  EXPECT_EQ(log.count("home changed"), 1u);
  EXPECT_EQ(log.count("orb off"), 1u);

  // Mirroring hides the notch without a new home; forced passes re-send the orb.
  desk->list[0].mirrored = true;
  apply();
  EXPECT_TRUE(std::holds_alternative<phase::Hidden>(phase()));
  EXPECT_FALSE(surface->shown);
  EXPECT_FALSE(with_shared([](Shared& s) { return s.live; }));
  EXPECT_EQ(log.count("home changed"), 1u);
  EXPECT_EQ(log.count("orb off"), 2u);

  // Unforced passes touch the orb only when it must change.
  host->p.home = Home::Orb;
  apply(false);
  // The second pass finds nothing changed, so the counts below stay at one "orb on" and one
  // further "home changed".
  apply(false);
  EXPECT_EQ(log.count("orb on"), 1u);
  EXPECT_EQ(log.count("home changed"), 2u);
}

TEST_F(ChassisTest, WorkArrivingDuringOtherWorkRunsAfterItAndIsNeverDropped) {
  std::vector<int> order;
  station.with([&](Chassis&) {
    // The station is busy with the outer work, so this inner piece is queued instead of running
    // inside it.
    station.with([&](Chassis&) { order.push_back(2); });
    order.push_back(1);
  });
  EXPECT_EQ(order, (std::vector<int>{1}));
  // Advancing by nothing still runs timers that are due now, which is how the queued work gets its
  // turn.
  clock.advance(0);
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST_F(ChassisTest, HoverPeeksWithAMorphThatEndsOnTheTarget) {
  apply();
  with([](Chassis& c) { c.enter(); });
  // The hover delay has just passed, so the panel is in Peek with its morph barely begun. The
  // lines of text are held back until the morph ends.
  clock.advance(0.31);
  EXPECT_TRUE(std::holds_alternative<phase::Peek>(phase()));
  EXPECT_TRUE(chassis().morphing());
  EXPECT_FALSE(surface->view.body_lines);
  clock.advance(0.1);
  Frame mid = surface->frame;
  // The morph runs from the resting width of 212 to the peek's 440, so a width strictly between
  // them shows it under way.
  EXPECT_GT(mid.width, 212);
  EXPECT_LT(mid.width, 440);
  // A new render 0.1 s in starts from where the panel is, so it never jumps.
  with([](Chassis& c) { c.leave(); });
  // Leaving has a delay of its own, over within 0.16 s. The 0.4 s that follow cover the morph
  // back.
  clock.advance(0.16);
  EXPECT_TRUE(std::holds_alternative<phase::Rest>(phase()));
  clock.advance(0.4);
  EXPECT_FALSE(chassis().morphing());
  EXPECT_EQ(surface->frame, (Frame{650, 950, 212, 32, {200, 32, 6, 10}}));
  EXPECT_TRUE(surface->view.body_lines);
  EXPECT_FALSE(clock.timers.size() > 1);  // only the clock's own timer is left
}

TEST_F(ChassisTest, TheMorphDrawsAtTheDisplaysRate) {
  for (double hz : {60.0, 120.0}) {
    SCOPED_TRACE(hz);
    desk->list[0].refresh = hz;
    apply();
    with([](Chassis& c) { c.enter(); });
    // Stops at the end of the hover delay, so the count taken next leaves out the placing done
    // before the morph.
    clock.advance(0.3);
    int before = surface->places;
    clock.advance(0.35);
    // The morph lasts 0.34 s, which gives about 20 placings at 60 Hz and about 41 at 120 Hz. The
    // margin of 2 allows for the first and last steps.
    EXPECT_NEAR(surface->places - before, hz * 0.34, 2);
    with([](Chassis& c) { c.leave(); });
    // Lets the panel settle back at rest so that the second rate starts from the same state as the
    // first.
    clock.advance(1);
  }
}

TEST_F(ChassisTest, ReducedMotionJumpsAndFadesIn) {
  desk->reduce = true;
  apply();
  with([](Chassis& c) { c.enter(); });
  clock.advance(0.31);
  // The full width is there at once, where the ordinary morph would have hardly left 212. Only the
  // alpha changes over time.
  EXPECT_EQ(surface->frame.width, 440);
  EXPECT_LT(surface->alpha, 0.2);
  clock.advance(0.2);
  EXPECT_EQ(surface->alpha, 1);
  EXPECT_FALSE(chassis().morphing());
}

TEST_F(ChassisTest, OpeningDocksThePopoverInsideTheBodyAndClosingUndocks) {
  host->pop = popover();
  open();
  EXPECT_TRUE(std::holds_alternative<phase::Open>(phase()));
  EXPECT_TRUE(with_shared([](Shared& s) { return s.docked; }));
  auto dock = std::find(log.calls.begin(), log.calls.end(), "dock");
  auto show = std::find(log.calls.begin(), log.calls.end(), "show popover");
  ASSERT_NE(dock, log.calls.end());
  // Docking must come before showing, or the popover would appear outside the body first. Closing
  // runs the other way round: hide, then undock.
  EXPECT_LT(dock, show);
  EXPECT_TRUE(log.has("raised"));
  // The body: 640 × 440 under the top, the popover 12 in from its sides.
  EXPECT_EQ(surface->frame, (Frame{422, 542, 668, 440, {640, 440, 14, 26}}));
  auto size = host->pop->inner_size();
  EXPECT_EQ(size.value().width, 616);
  EXPECT_EQ(size.value().height, 392);
  ASSERT_TRUE(surface->view.hole);
  // The hole is in the view's own coordinates, which start at the left ear: 14 + 12 = 26. Its
  // width is 640 - 2 × 12 = 616, and 12 + 392 = 404 leaves 36 of the 440 above it for the notch
  // strip.
  EXPECT_EQ(*surface->view.hole, (Rect{26, 12, 616, 392}));

  // A press outside within 0.4 s of opening is the one that opened it.
  with([](Chassis& c) { c.closed(false); });
  EXPECT_TRUE(std::holds_alternative<phase::Open>(phase()));
  clock.advance(0.5);
  with([](Chassis& c) { c.closed(false); });
  EXPECT_TRUE(std::holds_alternative<phase::Rest>(phase()));
  auto hide = std::find(log.calls.begin(), log.calls.end(), "hide popover");
  auto undock = std::find(log.calls.begin(), log.calls.end(), "undock");
  ASSERT_NE(hide, log.calls.end());
  EXPECT_LT(hide, undock);
  EXPECT_FALSE(surface->view.hole);
  EXPECT_FALSE(with_shared([](Shared& s) { return s.docked; }));
}

TEST_F(ChassisTest, APressThatBecomesADragOntoTheBodyKeepsItOpen) {
  host->pop = popover();
  open();
  // Gets past the time after opening in which outside presses are ignored.
  clock.advance(1);
  desk->down = true;
  // With the button still down the press may yet become a drag, so the decision waits for the
  // release.
  with([](Chassis& c) { c.closed(false); });
  desk->drags = 3;  // the drag went over the docked popover
  // Inside the open body, which spans 422 to 1090 across and 542 to 982 upwards.
  desk->at = {700, 700};
  desk->down = false;
  clock.advance(0.1);
  EXPECT_TRUE(std::holds_alternative<phase::Open>(phase()));

  // Pressed and let go without a drag: the body closes.
  desk->down = true;
  // The drag count is still 3 from before. What matters is whether it changes after the press, so
  // an old drag doesn't keep the body open.
  with([](Chassis& c) { c.closed(false); });
  desk->down = false;
  clock.advance(0.1);
  EXPECT_TRUE(std::holds_alternative<phase::Rest>(phase()));
}

TEST_F(ChassisTest, DropsFileOrHoldByTheHalfTheyLandOn) {
  apply();
  with_shared([](Shared& s) { s.content.unit = "COMP1234"; });
  std::vector<fs::path> three{"/tmp/a.pdf", "/tmp/b.pdf", "/tmp/c.pdf"};
  bool taken = false;
  with([&](Chassis& c) {
    taken = c.drag_over(10, true);
    // At 10 the drop is on the left half, which files every path under the current unit.
    c.drop(three, 10);
  });
  EXPECT_TRUE(taken);
  ASSERT_EQ(host->filed.size(), 3u);
  EXPECT_EQ(host->filed[0].second, "COMP1234");

  // The right half without asking files too.
  host->filed.clear();
  with([&](Chassis& c) {
    c.drag_over(400, true);
    c.drop(three, 400);
  });
  EXPECT_EQ(host->filed.size(), 3u);

  // With asking: only the first is held, and the body opens for the question.
  fs::path dir = fs::temp_directory_path() / ("lumora-chassis-" + std::to_string(::getpid()));
  // The folder's name carries the process id, so test runs at the same time don't share it.
  fs::create_directories(dir);
  std::ofstream(dir / "week1.pdf") << "pdf";
  with_shared([](Shared& s) { s.content.ask = true; });
  host->filed.clear();
  with([&](Chassis& c) { c.drag_over(400, true); });
  // Lets the drag view take its full size before its side is read and the drop is made.
  clock.advance(0.5);
  EXPECT_EQ(surface->view.side, DropSide::Ask);
  EXPECT_TRUE(surface->view.dragging);
  // The second path is neither held nor filed: a question takes one file.
  with([&](Chassis& c) { c.drop({dir / "week1.pdf", "/tmp/b.pdf"}, 400); });
  EXPECT_TRUE(host->filed.empty());
  ASSERT_EQ(host->held.size(), 1u);
  EXPECT_EQ(host->held[0].name, "week1.pdf");
  EXPECT_TRUE(std::holds_alternative<phase::Open>(phase()));
  fs::remove_all(dir);

  // While the body is open the notch refuses drags: they go to the docked popover.
  with([&](Chassis& c) { EXPECT_FALSE(c.drag_over(10, true)); });
  // Nothing dropped is refused with the drag left.
  with([&](Chassis& c) { EXPECT_FALSE(c.drop({}, 10)); });
}

TEST_F(ChassisTest, FilingOutcomesGoToThePopoverWhenDockedElseTheNotch) {
  apply();
  with([](Chassis& c) { c.report("Filed in COMP1234/a.pdf", false); });
  // Comparing the whole phase checks the message as well as the kind.
  EXPECT_EQ(phase(), Phase(phase::Said{"Filed in COMP1234/a.pdf"}));
  // The flag alone decides where an outcome goes, so no popover window is needed here.
  with_shared([](Shared& s) { s.docked = true; });
  with([](Chassis& c) { c.report("Choose a notes folder in Settings first", true); });
  EXPECT_TRUE(log.has("said Choose a notes folder in Settings first (bad)"));
}

TEST_F(ChassisTest, HiddenForAnHourComesBackAtTheFirstTickAfter) {
  apply();
  with([](Chassis& c) { c.hide_for_an_hour(); });
  EXPECT_TRUE(std::holds_alternative<phase::Hidden>(phase()));
  clock.advance(3590);
  EXPECT_TRUE(std::holds_alternative<phase::Hidden>(phase()));
  // 3590 + 30 = 3620 s, past the hour and long enough to include the next tick of the chassis's
  // regular timer.
  clock.advance(30);
  EXPECT_TRUE(std::holds_alternative<phase::Rest>(phase()));
  EXPECT_FALSE(with_shared([](Shared& s) { return s.hidden_until.has_value(); }));
}

TEST_F(ChassisTest, TheClockNoticesFullScreenWithoutAnyOtherEvent) {
  apply();
  desk->full = true;
  clock.advance(30);
  EXPECT_TRUE(std::holds_alternative<phase::Hidden>(phase()));
}

TEST_F(ChassisTest, TheMenuActions) {
  apply();
  with([](Chassis& c) {
    c.use_orb();
    c.open_settings();
  });
  // Counted from the end because apply() has logged calls of its own. The strings also fix the
  // order of the keys.
  EXPECT_EQ(log.calls[log.calls.size() - 3], R"(intent {"kind":"home","home":"orb"})");
  EXPECT_EQ(log.calls[log.calls.size() - 2], R"(intent {"kind":"open","to":"/settings/vessa"})");
  EXPECT_EQ(log.calls.back(), "show main");
}

TEST_F(ChassisTest, ThePillShowsWhileThePointerIsNearTheTop) {
  // A display without a notch, with 25 points between the top of its second rectangle and its
  // upper edge.
  desk->list = {make_screen({0, 0, 1440, 900}, {0, 0, 1440, 875}, {}, false, false)};
  host->p.no_notch = NoNotch::Pill;
  apply();
  EXPECT_FALSE(surface->shown);
  desk->at = {720, 899};
  // The pointer is polled, since no event tells of it nearing the top. One poll falls within 0.05
  // s.
  clock.advance(0.05);
  EXPECT_TRUE(surface->shown);
  // Centred at (1440 - 220) / 2 = 610 and 6 below 875: 875 - 6 - 28 = 841. There are no ears, and
  // the radius is half the height.
  EXPECT_EQ(surface->frame, (Frame{610, 841, 220, 28, {220, 28, 0, 14}}));
  EXPECT_EQ(surface->view.line1, "Vessa");
  with([](Chassis& c) { c.click(); });
  // The popover is placed with y downwards, so the pill's upper edge becomes 900 - 841 - 28 = 31.
  EXPECT_EQ(log.calls.back(), "under 610,31 220x28");
  desk->at = {720, 790};
  clock.advance(0.05);
  EXPECT_FALSE(surface->shown);
  EXPECT_FALSE(with_shared([](Shared& s) { return s.live; }));
}

}  // namespace
