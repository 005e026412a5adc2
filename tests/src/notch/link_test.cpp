// The notch's operations for the rest of the back end: said lines, drags over the docked
// popover, and the companion reaching the panel through the model's link.
#include "companion/notch/drops.hpp"
#include "src/notch/fixture.hpp"

namespace {

using namespace notch_test;
using Calls = std::vector<std::string>;

// Joins the companion's notch to the model's link and a recording panel, so a test reads what
// reached the panel from its calls list. The calls under test leave work with the platform, so
// drain it before checking that list.
class NotchLinkTest : public NotchCommands {
 protected:
  void SetUp() override {
    NotchCommands::SetUp();
    app_lib::companion::set_notch(model_link());
    set_panel(panel);
  }
  // Sends one drag event and drains, so its effects are there on return. The height is fixed at 40
  // and x is cut to a whole number, which leaves the horizontal position alone to pick the side.
  void drag(shell::DragDropEvent::Kind kind, double x,
            std::vector<std::filesystem::path> paths = {}) {
    shell::DragDropEvent e;
    e.kind = kind;
    e.position = {int(x), 40};
    e.paths = std::move(paths);
    app_lib::companion::on_popover_drag(app(), e);
    made.platform->drain();
  }
  // Created with the fixture, so it is not null when SetUp hands it over; the test keeps its own
  // share and can still read the calls after set_panel(nullptr).
  std::shared_ptr<RecordingPanel> panel = std::make_shared<RecordingPanel>();
};

TEST_F(NotchLinkTest, SaidLinesReachTheNotchOnlyWhileItIsThePlacement) {
  // Never placed: the line is dropped, even though the record now exists.
  said(app(), "Marks are out");
  made.platform->drain();
  EXPECT_TRUE(panel->calls.empty());
  EXPECT_FALSE(with_shared([](Shared& s) { return s.unread || s.pending.has_value(); }));

  // With another placement the line is dropped just as before any placement: no panel call, no
  // unread mark and no pending line to show up later.
  with_shared([](Shared& s) { s.placement = Placement::Orb; });
  said(app(), "Marks are out");
  made.platform->drain();
  EXPECT_TRUE(panel->calls.empty());
  EXPECT_FALSE(with_shared([](Shared& s) { return s.unread || s.pending.has_value(); }));

  with_shared([](Shared& s) { s.placement = Placement::Notch; });
  // One line goes through the companion's link and the next straight to the operation, and both
  // arrive in order. Outer blanks are trimmed and inner runs become one space, so the tab and the
  // double space vanish.
  app_lib::companion::notch()->said(app(), "  COMP1234\tmark  released ");
  said(app(), "Essay due tomorrow");
  made.platform->drain();
  EXPECT_EQ(panel->calls, (Calls{"sneak COMP1234 mark released", "sneak Essay due tomorrow"}));
  // Pending holds one line, so the later one has replaced the first even though the panel was
  // given both.
  EXPECT_EQ(with_shared([](Shared& s) { return s.pending; }), "Essay due tomorrow");
  EXPECT_TRUE(with_shared([](Shared& s) { return s.unread; }));

  // Seeing moves the pending line to seen, empties pending and clears the unread mark.
  see();
  EXPECT_EQ(with_shared([](Shared& s) {
              return std::pair{s.seen, s.pending};
            }),
            (std::pair<std::optional<std::string>, std::optional<std::string>>{"Essay due tomorrow",
                                                                               std::nullopt}));
  EXPECT_FALSE(with_shared([](Shared& s) { return s.unread; }));
}

TEST_F(NotchLinkTest, DragsOverTheDockedPopoverReportEachNewSideOnce) {
  using Kind = shell::DragDropEvent::Kind;
  auto& popover = window("vessa-popover");
  // At a width of 360 the sides meet at 180, which is why the moves below try 179 and 180.
  popover.size = {360, 520};

  drag(Kind::Enter, 300);  // not docked: nothing
  EXPECT_TRUE(drag_events(popover).empty());

  with_shared([](Shared& s) {
    s.docked = true;
    s.content.ask = true;
  });
  drag(Kind::Enter, 10);
  drag(Kind::Over, 20);
  drag(Kind::Over, 179);
  drag(Kind::Over, 180);
  drag(Kind::Over, 300);
  // Five events give two reports: 10, 20 and 179 are all on the file side, 180 and 300 both on the
  // ask side. The payloads are JSON text, hence the inner quotes and the later null.
  EXPECT_EQ(drag_events(popover), (Calls{"\"file\"", "\"ask\""}));
  // A drop reports null to clear the shown side and passes all its paths to the panel in one call.
  drag(Kind::Drop, 300, {"/tmp/a.pdf", "/tmp/b.pdf"});
  EXPECT_EQ(drag_events(popover), (Calls{"\"file\"", "\"ask\"", "null"}));
  EXPECT_EQ(panel->calls, Calls{"drop ask /tmp/a.pdf /tmp/b.pdf"});
  drag(Kind::Leave, 0);  // nothing shown any more
  EXPECT_EQ(drag_events(popover).size(), 3u);

  // Without asking the right half files too, so moving across reports nothing new.
  with_shared([](Shared& s) { s.content.ask = false; });
  drag(Kind::Enter, 10);
  drag(Kind::Over, 300);
  drag(Kind::Leave, 0);
  EXPECT_EQ(drag_events(popover), (Calls{"\"file\"", "\"ask\"", "null", "\"file\"", "null"}));
  // No Enter comes before this drop, so its side is worked out from its own position: 300 is in
  // the right half, but with asking off it still files.
  drag(Kind::Drop, 300, {"/tmp/c.txt"});
  EXPECT_EQ(panel->calls.back(), "drop file /tmp/c.txt");
}

// The border is half the width in the same units as x: at width 720 and scale 2 it is 360, so 300
// files and 500 asks. A scale of 0 still yields a side, and a width of 0 gives Ask because 0 is
// not below 0.
TEST(NotchPopoverSide, SplitsThePopoverAtHalfItsWidth) {
  struct Case {
    double x, scale, width;
    bool ask;
    DropSide want;
  } cases[] = {
      {10, 1, 360, true, DropSide::File}, {179.9, 1, 360, true, DropSide::File},
      {180, 1, 360, true, DropSide::Ask}, {300, 1, 360, false, DropSide::File},
      {500, 2, 720, true, DropSide::Ask}, {300, 2, 720, true, DropSide::File},
      {300, 0, 360, true, DropSide::Ask}, {0, 1, 0, true, DropSide::Ask},
  };
  for (const auto& c : cases)
    EXPECT_EQ(popover_side(c.x, c.scale, c.width, c.ask), c.want) << c.x << " " << c.width;
}

TEST_F(NotchLinkTest, TheCompanionReachesThePanelThroughTheModel) {
  auto link = app_lib::companion::notch();
  EXPECT_FALSE(link->is_live());
  // The link reads the shared state on each call, so the object fetched earlier changes its
  // answer.
  with_shared([](Shared& s) { s.live = s.docked = true; });
  EXPECT_TRUE(link->is_live());
  EXPECT_TRUE(link->docked());

  call("vessa_popover_toggle");
  made.platform->drain();
  call("vessa_popover_close");
  made.platform->drain();
  // Losing focus asks for an ordinary close while the close command forces one, which the panel
  // records as "closed" and "closed forced".
  shell::WindowEvent blur{shell::WindowEvent::Kind::Unfocused};
  app().handle_window_event(window("vessa-popover"), blur);
  made.platform->drain();
  call("vessa_apply_home");
  made.platform->drain();
  EXPECT_EQ(panel->calls, (Calls{"toggle", "closed forced", "closed", "apply"}));
  // While the body is docked the popover window itself must stay untouched; all four requests went
  // to the panel instead.
  EXPECT_TRUE(window("vessa-popover").calls.empty());
}

TEST_F(NotchLinkTest, WithoutAPanelThePersonaIsPlacedAsWithoutANotch) {
  // Replaces the panel that SetUp installed, so everything below runs with none.
  set_panel(nullptr);
  settings({{"vessaHome", "orb"}});
  call("vessa_apply_home");
  made.platform->drain();
  EXPECT_TRUE(window("vessa-orb").visible);
  settings({{"vessaHome", "menubar"}});
  call("vessa_home_offer");
  made.platform->drain();
  EXPECT_FALSE(window("vessa-orb").visible);
  // Nothing to redraw and nobody to tell: the operations still return.
  toggle(app());
  body_closed(app(), true);
  // Publishing without a panel still succeeds, with a null result.
  EXPECT_EQ(call("vessa_notch_publish", {{"content", json::object()}}).value(), nullptr);
  made.platform->drain();
}

}  // namespace
