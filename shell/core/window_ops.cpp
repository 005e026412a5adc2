// Window and web-view operations: on the named window, or on the caller's own.
#include "../app.hpp"
#include "../args.hpp"
#include "core.hpp"

namespace shell::core {
namespace {

using WindowBody = void (*)(Window&, Responder&);

// A body that runs on the window the call names, answering "window not found" when it is gone.
std::function<void(App&, Invoke&)> on_window(WindowBody body) {
  // The closure outlives this call, so it captures the function pointer by value. The body gets a
  // window that has been found, and has to give the answer itself.
  return [body](App& app, Invoke& call) {
    auto named = args::maybe_text(call, object_arguments(call), "label");
    if (!named) return call.responder->error(named.error());
    // A call without a label acts on the window named like its sender: a call from "main" with no
    // label argument looks up "main".
    std::string label = named.value().value_or(call.label);
    auto w = app.window(label);
    if (!w) return call.responder->error("window not found");
    body(*w, *call.responder);
  };
}

// Turns the outcome of an action that yields no value into an answer: JSON null on success, the
// status's own text on failure.
void answer(Responder& r, const Status& s) {
  if (s)
    r.null();
  else
    r.error(s.error());
}

void show(Window& w, Responder& r) { answer(r, w.show()); }
void hide(Window& w, Responder& r) { answer(r, w.hide()); }
void set_focus(Window& w, Responder& r) { answer(r, w.set_focus()); }
void start_dragging(Window& w, Responder& r) { answer(r, w.start_dragging()); }
void is_visible(Window& w, Responder& r) { r.json(w.is_visible()); }
void is_focused(Window& w, Responder& r) { r.json(w.is_focused()); }
void is_fullscreen(Window& w, Responder& r) { r.json(w.is_fullscreen()); }
void title(Window& w, Responder& r) { r.json(w.title()); }

void inner_size(Window& w, Responder& r) {
  auto s = w.inner_size();
  // The size is read through `s` only after this check, so a failure answers its error and no
  // made-up numbers.
  if (!s) return r.error(s.error());
  // The nested pairs become a JSON object, with members in this order: an 800 by 600 window
  // answers {"width":800,"height":600}.
  r.json({{"width", s->width}, {"height", s->height}});
}

void outer_position(Window& w, Responder& r) {
  auto p = w.outer_position();
  if (!p) return r.error(p.error());
  r.json({{"x", p->x}, {"y", p->y}});
}

void scale_factor(Window& w, Responder& r) {
  auto s = w.scale_factor();
  if (!s) return r.error(s.error());
  r.json(s.value());
}

}  // namespace

std::vector<Operation> window_operations() {
  // Each handler is wrapped by on_window, so the bodies above can rely on the label lookup having
  // succeeded. The first four rows name no grant and take the default of Operation, so a row added
  // here has to say Grant::ByDefault to be open without a grant.
  std::vector<Operation> table = {
      // Moving, showing and focusing windows is granted one by one, never by default.
      {"show", Runs::AtOnce, on_window(&show)},
      {"hide", Runs::AtOnce, on_window(&hide)},
      {"set_focus", Runs::AtOnce, on_window(&set_focus)},
      {"start_dragging", Runs::AtOnce, on_window(&start_dragging)},
      {"is_visible", Runs::AtOnce, on_window(&is_visible), Grant::ByDefault},
      {"is_focused", Runs::AtOnce, on_window(&is_focused), Grant::ByDefault},
      {"is_fullscreen", Runs::AtOnce, on_window(&is_fullscreen), Grant::ByDefault},
      {"title", Runs::AtOnce, on_window(&title), Grant::ByDefault},
      {"inner_size", Runs::AtOnce, on_window(&inner_size), Grant::ByDefault},
      {"outer_position", Runs::AtOnce, on_window(&outer_position), Grant::ByDefault},
      {"scale_factor", Runs::AtOnce, on_window(&scale_factor), Grant::ByDefault},
  };
  // Rows without a handler: declare sets a null function and Grant::ByDefault. Giving one of these
  // a body means moving its name into the table above, or the name would be listed twice.
  declare(table, {"get_all_windows",
                  "inner_position",
                  "outer_size",
                  "is_minimized",
                  "is_maximized",
                  "is_decorated",
                  "is_resizable",
                  "is_maximizable",
                  "is_minimizable",
                  "is_closable",
                  "is_enabled",
                  "current_monitor",
                  "primary_monitor",
                  "monitor_from_point",
                  "available_monitors",
                  "cursor_position",
                  "theme",
                  "is_always_on_top",
                  "activity_name",
                  "scene_identifier",
                  "internal_toggle_maximize"});
  return table;
}

std::vector<Operation> webview_operations() {
  std::vector<Operation> table;
  declare(table,
          {"get_all_webviews", "webview_position", "webview_size", "internal_toggle_devtools"});
  return table;
}

}  // namespace shell::core
