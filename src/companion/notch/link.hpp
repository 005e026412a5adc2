#pragma once
// The notch's outer surface: how the rest of the back end reaches the panel from any thread,
// the drags over the docked popover, and the commands about where Vessa lives.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "companion.hpp"
#include "companion/notch/machine.hpp"
#include "companion/notch/shared.hpp"

namespace app_lib::notch {

/// What the notch's operations ask of the panel; every call comes on the main thread. The
/// panel itself is platform code and installs itself here.
class Panel {
 public:
  virtual ~Panel() = default;
  /// One input for the panel's state machine.
  virtual void feed(shell::App& app, const Input& input) = 0;
  /// The docked popover was closed (forced) or lost the focus.
  virtual void closed(shell::App& app, bool forced) = 0;
  /// Re-reads the preferences and places the notch, the pill, the orb or nothing.
  virtual void apply(shell::App& app) = 0;
  /// Redraws from the shared record after a publish.
  virtual void refresh(shell::App& app) = 0;
  /// Files dropped on the docked popover, to file or hold as a drop on the notch.
  virtual void drop(shell::App& app, std::vector<std::filesystem::path> paths, DropSide side) = 0;
};

/// The panel in use, or null while none is installed.
std::shared_ptr<Panel> panel();
void set_panel(std::shared_ptr<Panel> panel);

/// Posts the apply step to the main thread.
void apply(shell::App& app);
/// A line for the closed notch, shown only while the notch is the placement.
void said(shell::App& app, const std::string& text);
/// Posts `Toggle` to the panel.
void toggle(shell::App& app);
/// Posts the panel's closed handling.
void body_closed(shell::App& app, bool forced);
/// A file drag over the popover window; acts only while it is docked under the notch.
void popover_drag(shell::App& app, const shell::DragDropEvent& event);

/// Counts file drags seen over the notch and the docked popover, so the panel can tell whether
/// a press outside the body became a drag since.
void note_drag();
std::uint64_t drags_seen();

/// The side a drag over the popover is on: the left half files, the right half asks when
/// asking is allowed. `x` and `inner_width` in physical pixels.
DropSide popover_side(double x, double scale, double inner_width, bool ask_allowed);

/// The companion's link to the notch model. Without a panel it places the persona as a desktop
/// without a notch does.
std::shared_ptr<companion::NotchLink> model_link();

void vessa_apply_home(shell::Invoke& call);
void vessa_home_offer(shell::Invoke& call);
void vessa_notch_status(shell::Invoke& call);

}  // namespace app_lib::notch
