/*
 * Puts one WebKit view inside a GTK top-level window and drives both for the rest of the shell.
 * create() builds the widgets, connects the signals and starts the page load. Methods that change
 * the window go through on_main, which runs them at once on the main thread or queues them for it,
 * while the getters read GTK directly and give a failure or an empty value once destroyed_ is set.
 * GTK and WebKit signals arrive in static handlers that recover the object from their last
 * argument and pass the news to App or to the builder's callbacks. on_destroy sets destroyed_,
 * after which the widget pointers must not be used.
 */
#include "gtk_window.hpp"

#include <cmath>
#include <limits>
#include <string_view>

#include "../log.hpp"
#include "gtk_platform.hpp"

namespace shell::gtk {
namespace {

Status gone() { return Status::failure("the window no longer exists"); }

// GTK places and sizes windows in ints; a value outside their range cannot be converted.
constexpr double kFar = std::numeric_limits<int>::max() / 2.0;

// GDK measures in application pixels, so multiplying by the integer scale gives device pixels:
// {100, 50, 800, 600} at scale 2 becomes {200, 100, 1600, 1200}.
PhysicalRect physical(const GdkRectangle& r, int scale) {
  return {r.x * scale, r.y * scale, r.width * scale, r.height * scale};
}

Monitor monitor_of(GdkMonitor* m) {
  int scale = gdk_monitor_get_scale_factor(m);
  GdkRectangle frame{}, work{};
  gdk_monitor_get_geometry(m, &frame);
  gdk_monitor_get_workarea(m, &work);
  Monitor out{physical(frame, scale), std::nullopt, double(scale)};
  // An empty work area is treated as unknown and stays nullopt, so callers never get a rectangle
  // of zero size to place a window in.
  if (work.width > 0 && work.height > 0) out.work_area = physical(work, scale);
  return out;
}

}  // namespace

// label_ is read from builder_, not from the parameter that has just been moved from. Members are
// initialised in declaration order, so builder_ has to stay declared before label_.
GtkWebWindow::GtkWebWindow(App& app, GtkPlatform& platform, WindowBuilder builder)
    : app_(app), platform_(platform), builder_(std::move(builder)), label_(builder_.config.label) {}

GtkWebWindow::~GtkWebWindow() {
  // The idle source holds a raw pointer to this object, so it must be gone before the memory is.
  if (leave_source_) g_source_remove(leave_source_);
  if (window_ && !destroyed_) gtk_widget_destroy(GTK_WIDGET(window_));
}

// The order matters: window properties and the visual come before the window is realized, and the
// signals are connected before the load starts, so that the first page's load events and
// navigation decision reach the handlers.
void GtkWebWindow::create() {
  const WindowConfig& c = builder_.config;
  window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  // With hidden_title set the window has an empty title, and title() then returns an empty string
  // too.
  gtk_window_set_title(window_, c.hidden_title ? "" : c.title.c_str());
  gtk_window_set_default_size(window_, static_cast<int>(c.size.width),
                              static_cast<int>(c.size.height));
  // One call carries both limits, and the flags tell GTK which fields of the struct to read. With
  // only a minimum set, the zeros in max_width and max_height are ignored.
  if (c.min_size || c.max_size) {
    GdkGeometry g{};
    int hints = 0;
    if (c.min_size) {
      g.min_width = static_cast<int>(c.min_size->width);
      g.min_height = static_cast<int>(c.min_size->height);
      hints |= GDK_HINT_MIN_SIZE;
    }
    if (c.max_size) {
      g.max_width = static_cast<int>(c.max_size->width);
      g.max_height = static_cast<int>(c.max_size->height);
      hints |= GDK_HINT_MAX_SIZE;
    }
    gtk_window_set_geometry_hints(window_, nullptr, &g, static_cast<GdkWindowHints>(hints));
  }
  gtk_window_set_resizable(window_, c.resizable);
  gtk_window_set_decorated(window_, c.decorations);
  gtk_window_set_deletable(window_, c.closable);
  gtk_window_set_keep_above(window_, c.always_on_top);
  gtk_window_set_skip_taskbar_hint(window_, c.skip_taskbar);
  // The window labelled "main" accepts keyboard focus even when its config turns focus off.
  gtk_window_set_accept_focus(window_, c.focus || c.label == "main");
  if (c.visible_on_all_workspaces) gtk_window_stick(window_);
  if (c.center) gtk_window_set_position(window_, GTK_WIN_POS_CENTER);
  // Transparency takes three steps: a visual with an alpha channel, chosen before the window is
  // realized, no theme background drawn by GTK, and further down a clear background for the web
  // view. A screen without an RGBA visual keeps the default one.
  if (c.transparent) {
    GdkScreen* screen = gtk_widget_get_screen(GTK_WIDGET(window_));
    if (GdkVisual* visual = gdk_screen_get_rgba_visual(screen))
      gtk_widget_set_visual(GTK_WIDGET(window_), visual);
    gtk_widget_set_app_paintable(GTK_WIDGET(window_), TRUE);
  }

  // The view shows only the app's own pages, and the voice speaks when an answer arrives, not
  // only in reply to a click: by default WebKit holds audio back until the page is clicked.
  WebKitWebsitePolicies* policies =
      webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr);
  WebKitUserContentManager* content = platform_.new_content_manager(label_);
  // These properties can be set only while the view is being constructed, so they cannot move to
  // setters further down. At most the view labelled "main" is put under automation.
  view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", platform_.context(),
                                       "user-content-manager", content, "website-policies",
                                       policies, "is-controlled-by-automation",
                                       platform_.automation() && label_ == "main", nullptr));
  // The view took its own references to both objects, so the ones held here are released.
  g_object_unref(content);
  g_object_unref(policies);
  WebKitSettings* settings = webkit_web_view_get_settings(view_);
  webkit_settings_set_enable_developer_extras(settings, platform_.automation());
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  // Only the presence of the variable counts, so an empty value turns the console output on as
  // well.
  if (g_getenv("LUMORA_WEBVIEW_CONSOLE"))
    webkit_settings_set_enable_write_console_messages_to_stdout(settings, TRUE);
  if (c.transparent) {
    GdkRGBA clear{0, 0, 0, 0};
    webkit_web_view_set_background_color(view_, &clear);
  }
  // A web view asks for no size of its own, and GTK makes a fixed-size window whose content
  // asks for nothing 200 by 200 whatever its default size; asking for one pixel keeps the
  // default size in charge.
  gtk_widget_set_size_request(GTK_WIDGET(view_), 1, 1);
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
  // Paired with the untrack() call in on_destroy.
  platform_.track(view_, label_);

  // The handlers receive a raw pointer to this object, which therefore has to outlive the widgets'
  // signals; on_destroy takes care of the last one.
  g_signal_connect(window_, "delete-event", G_CALLBACK(&on_delete), this);
  g_signal_connect(window_, "destroy", G_CALLBACK(&on_destroy), this);
  g_signal_connect(window_, "focus-in-event", G_CALLBACK(&on_focus_in), this);
  g_signal_connect(window_, "focus-out-event", G_CALLBACK(&on_focus_out), this);
  g_signal_connect(window_, "key-press-event", G_CALLBACK(&on_key), this);
  g_signal_connect(view_, "decide-policy", G_CALLBACK(&on_decide_policy), this);
  g_signal_connect(view_, "create", G_CALLBACK(&on_create), this);
  g_signal_connect(view_, "load-changed", G_CALLBACK(&on_load_changed), this);
  g_signal_connect(view_, "web-process-terminated", G_CALLBACK(&on_terminated), this);
  // Needs the view to exist already, since it removes the drop target from it.
  if (c.drag_drop_handler) take_drops();

  // The slash is added here, so c.url is relative to the app's origin: "index.html" becomes the
  // origin followed by "/index.html".
  std::string url = app_.app_origin() + "/" + c.url;
  webkit_web_view_load_uri(view_, url.c_str());
  gtk_widget_show(GTK_WIDGET(view_));
  // A window that starts hidden is still realized. That creates its GdkWindow without putting it
  // on the screen, and current_monitor() and is_fullscreen() need one to give an answer.
  if (c.visible)
    gtk_widget_show_all(GTK_WIDGET(window_));
  else
    gtk_widget_realize(GTK_WIDGET(window_));
}

// Runs f at once on the main thread and returns its Status. From another thread it queues f and
// returns success as soon as the task is accepted, so f's own result is lost: start_dragging()
// without a pointer fails for a caller on the main thread but reports success to one elsewhere.
// Checks whose failure must reach the caller belong before this call, as in set_position and
// set_size.
template <typename F>
Status GtkWebWindow::on_main(F&& f) const {
  if (destroyed_ || !window_) return gone();
  if (platform_.on_main_thread()) return f();
  // The lambdas passed in capture a bare this. The shared pointer stored with the task keeps that
  // valid until the task has run, and it requires the object to be owned by a shared_ptr.
  auto self = const_cast<GtkWebWindow*>(this)->shared_from_this();
  if (!platform_.post_main([self, f] {
        // The window may have been destroyed between queueing and running, so the flag is checked
        // again here.
        if (!self->destroyed_) f();
      }))
    return Status::failure("the event loop is closed");
  return {};
}

// The result is in device pixels while set_position takes GTK's unscaled units. At scale 2 a
// window that GTK places at (100, 40) is reported as (200, 80).
Result<PhysicalPosition> GtkWebWindow::outer_position() const {
  if (destroyed_) return Result<PhysicalPosition>::failure("the window no longer exists");
  int x = 0, y = 0;
  gtk_window_get_position(window_, &x, &y);
  int scale = gtk_widget_get_scale_factor(GTK_WIDGET(window_));
  return PhysicalPosition{x * scale, y * scale};
}

// GTK's scale factor is an integer, so the result is a whole number such as 1.0 or 2.0.
Result<double> GtkWebWindow::scale_factor() const {
  if (destroyed_) return Result<double>::failure("the window no longer exists");
  return static_cast<double>(gtk_widget_get_scale_factor(GTK_WIDGET(window_)));
}

// NaN compares false with everything and would pass the range test, hence the separate isfinite
// checks. The limit is 1073741823.5, so the casts below cannot overflow; they cut towards zero,
// and -10.9 becomes -10.
Status GtkWebWindow::set_position(double x, double y) {
  if (!std::isfinite(x) || !std::isfinite(y) || std::abs(x) > kFar || std::abs(y) > kFar)
    return Status::failure("that position is off every display");
  return on_main([this, x, y] {
    gtk_window_move(window_, static_cast<int>(x), static_cast<int>(y));
    return Status{};
  });
}

// The size is in GTK's unscaled units, the same that set_size takes, and is not multiplied by the
// scale as outer_position's result is.
Result<Size> GtkWebWindow::inner_size() const {
  if (destroyed_) return Result<Size>::failure("the window no longer exists");
  int w = 0, h = 0;
  gtk_window_get_size(window_, &w, &h);
  return Size{double(w), double(h)};
}

// Sizes below 1 are refused because the cast would turn 0.5 into 0, and GTK accepts only positive
// sizes. 1.5 passes and becomes 1.
Status GtkWebWindow::set_size(double width, double height) {
  if (!std::isfinite(width) || !std::isfinite(height) || width < 1 || height < 1 || width > kFar ||
      height > kFar)
    return Status::failure("a window cannot have that size");
  return on_main([this, width, height] {
    int w = static_cast<int>(width), h = static_cast<int>(height);
    // GTK never makes a fixed-size window smaller than its default size.
    if (!gtk_window_get_resizable(window_)) gtk_window_set_default_size(window_, w, h);
    // For a fixed-size window this relies on the new default size set just above; without it a
    // request to shrink would have no effect.
    gtk_window_resize(window_, w, h);
    return Status{};
  });
}

// Without a size the call passes no hint flags, which makes GTK drop the minimum instead of
// reading the zeros as one.
Status GtkWebWindow::set_min_size(std::optional<Size> size) {
  return on_main([this, size] {
    GdkGeometry g{};
    if (size) {
      g.min_width = static_cast<int>(size->width);
      g.min_height = static_cast<int>(size->height);
    }
    gtk_window_set_geometry_hints(window_, nullptr, &g,
                                  size ? GDK_HINT_MIN_SIZE : GdkWindowHints{});
    return Status{};
  });
}

Status GtkWebWindow::center() {
  return on_main([this] {
    // Switching to CENTER_ALWAYS makes GTK move the window to the centre at once. Going back to
    // NONE keeps later resizes from centring it again after the user has moved it.
    gtk_window_set_position(window_, GTK_WIN_POS_CENTER_ALWAYS);
    gtk_window_set_position(window_, GTK_WIN_POS_NONE);
    return Status{};
  });
}

Status GtkWebWindow::show() {
  return on_main([this] {
    gtk_widget_show_all(GTK_WIDGET(window_));
    return Status{};
  });
}

Status GtkWebWindow::hide() {
  return on_main([this] {
    gtk_widget_hide(GTK_WIDGET(window_));
    return Status{};
  });
}

// Also brings up a window that was hidden, since it is shown before it is presented.
Status GtkWebWindow::set_focus() {
  return on_main([this] {
    gtk_widget_show_all(GTK_WIDGET(window_));
    gtk_window_present(window_);
    return Status{};
  });
}

Status GtkWebWindow::unminimize() {
  return on_main([this] {
    gtk_window_deiconify(window_);
    return Status{};
  });
}

// Before the window is realized there is no GdkWindow to locate, and the result is nullopt.
std::optional<Monitor> GtkWebWindow::current_monitor() const {
  if (destroyed_) return std::nullopt;
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window_));
  GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window_));
  GdkMonitor* m =
      display && gdk_window ? gdk_display_get_monitor_at_window(display, gdk_window) : nullptr;
  if (!m) return std::nullopt;
  return monitor_of(m);
}

std::optional<Monitor> GtkWebWindow::primary_monitor() const {
  if (destroyed_) return std::nullopt;
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window_));
  if (!display) return std::nullopt;
  GdkMonitor* m = gdk_display_get_primary_monitor(display);
  // X servers without RandR output priorities name no primary display; the first one stands in.
  if (!m && gdk_display_get_n_monitors(display) > 0) m = gdk_display_get_monitor(display, 0);
  if (!m) return std::nullopt;
  return monitor_of(m);
}

std::vector<Monitor> GtkWebWindow::available_monitors() const {
  std::vector<Monitor> out;
  if (destroyed_) return out;
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window_));
  int n = display ? gdk_display_get_n_monitors(display) : 0;
  for (int i = 0; i < n; ++i)
    if (GdkMonitor* m = gdk_display_get_monitor(display, i)) out.push_back(monitor_of(m));
  return out;
}

// This is GTK's own visible flag, so a minimized or fully covered window still counts as visible.
bool GtkWebWindow::is_visible() const {
  return !destroyed_ && gtk_widget_get_visible(GTK_WIDGET(window_));
}

// focused_ follows the focus-in and focus-out signals; GTK is not asked here.
bool GtkWebWindow::is_focused() const { return !destroyed_ && focused_; }

// The state comes from the GdkWindow, so a window that is not realized yet counts as not
// fullscreen.
bool GtkWebWindow::is_fullscreen() const {
  if (destroyed_) return false;
  GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window_));
  return gdk_window && (gdk_window_get_state(gdk_window) & GDK_WINDOW_STATE_FULLSCREEN) != 0;
}

Status GtkWebWindow::set_always_on_top(bool on) {
  return on_main([this, on] {
    gtk_window_set_keep_above(window_, on);
    return Status{};
  });
}

Status GtkWebWindow::set_decorations(bool on) {
  return on_main([this, on] {
    gtk_window_set_decorated(window_, on);
    return Status{};
  });
}

Status GtkWebWindow::set_visible_on_all_workspaces(bool on) {
  return on_main([this, on] {
    if (on)
      gtk_window_stick(window_);
    else
      gtk_window_unstick(window_);
    return Status{};
  });
}

Status GtkWebWindow::set_title(const std::string& title) {
  return on_main([this, title] {
    gtk_window_set_title(window_, title.c_str());
    return Status{};
  });
}

// GTK owns the string behind the pointer, so the caller gets a copy.
std::string GtkWebWindow::title() const {
  if (destroyed_) return {};
  const char* t = gtk_window_get_title(window_);
  return t ? t : "";
}

// Hands the move over to the window manager, starting at the pointer's current root position. The
// 1 is the left mouse button, which should be held down at the time of the call. There is no GDK
// event to take a timestamp from, so the current time stands in.
Status GtkWebWindow::start_dragging() {
  return on_main([this] {
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window_));
    GdkSeat* seat = gdk_display_get_default_seat(display);
    GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
    if (!pointer) return Status::failure("no pointer to drag with");
    int x = 0, y = 0;
    gdk_device_get_position(pointer, nullptr, &x, &y);
    gtk_window_begin_move_drag(window_, 1, x, y, GDK_CURRENT_TIME);
    return Status{};
  });
}

// WebKit has no URI until a load has begun; that case gives an empty string.
std::string GtkWebWindow::url() const {
  if (destroyed_ || !view_) return {};
  const char* u = webkit_web_view_get_uri(view_);
  return u ? u : "";
}

// Destroys the window directly, without a delete-event: no CloseRequested is raised and the app
// cannot prevent it. on_destroy still runs.
Status GtkWebWindow::close() {
  return on_main([this] {
    gtk_widget_destroy(GTK_WIDGET(window_));
    return Status{};
  });
}

Status GtkWebWindow::reload() {
  return on_main([this] {
    webkit_web_view_reload(view_);
    return Status{};
  });
}

// No completion callback is passed, so the script's value and its exceptions are dropped, and
// success means only that the script was handed over or queued. The closure owns the text because
// the caller may be gone when a queued task runs.
Status GtkWebWindow::eval(std::string script) {
  auto run = [this, script = std::move(script)] {
    webkit_web_view_evaluate_javascript(view_, script.c_str(), static_cast<gssize>(script.size()),
                                        nullptr, nullptr, nullptr, nullptr, nullptr);
    return Status{};
  };
  return on_main(std::move(run));
}

// The event is passed as an lvalue and read back afterwards: a handler that sets close_prevented
// keeps the window open.
gboolean GtkWebWindow::on_delete(GtkWidget*, GdkEvent*, gpointer self) {
  auto* w = static_cast<GtkWebWindow*>(self);
  WindowEvent ev{WindowEvent::Kind::CloseRequested};
  w->app_.handle_window_event(*w, ev);
  return ev.close_prevented ? TRUE : FALSE;  // FALSE lets GTK destroy the window
}

// Runs for close(), for a close request that was not prevented and for a destroy from GTK's side.
// The signal can be emitted more than once, so a second run returns at once.
void GtkWebWindow::on_destroy(GtkWidget*, gpointer self) {
  auto* w = static_cast<GtkWebWindow*>(self);
  if (w->destroyed_) return;
  // Set before App is told, so that calls made from its handlers already find the window gone.
  w->destroyed_ = true;
  w->platform_.untrack(w->view_);
  WindowEvent ev{WindowEvent::Kind::Destroyed};
  w->app_.handle_window_event(*w, ev);
  // Keep this object alive until the signal has returned.
  auto keep = w->shared_from_this();
  // App may let go of its reference to this window here, which is why keep has to be taken first.
  w->app_.handle_window_destroyed(w->label_);
  // The empty task exists only to own keep: the object can be freed once the loop has got round to
  // it, after GTK has finished with the handler's data.
  w->platform_.post_main([keep] {});
}

// focused_ changes before the event goes out, so a listener that asks is_focused() gets the new
// answer. FALSE lets GTK go on with its own focus handling; on_focus_out mirrors both.
gboolean GtkWebWindow::on_focus_in(GtkWidget*, GdkEvent*, gpointer self) {
  auto* w = static_cast<GtkWebWindow*>(self);
  w->focused_ = true;
  WindowEvent ev{WindowEvent::Kind::Focused};
  w->app_.handle_window_event(*w, ev);
  return FALSE;
}

gboolean GtkWebWindow::on_focus_out(GtkWidget*, GdkEvent*, gpointer self) {
  auto* w = static_cast<GtkWebWindow*>(self);
  w->focused_ = false;
  WindowEvent ev{WindowEvent::Kind::Unfocused};
  w->app_.handle_window_event(*w, ev);
  return FALSE;
}

// Both key values are tested because Shift or Caps Lock turns q into Q. TRUE stops the key here,
// so the page does not see it; other keys go on to the view.
gboolean GtkWebWindow::on_key(GtkWidget*, GdkEventKey* event, gpointer self) {
  auto* w = static_cast<GtkWebWindow*>(self);
  // Ctrl+Q is the desktop's quit; it raises an ordinary exit request.
  if ((event->state & GDK_CONTROL_MASK) &&
      (event->keyval == GDK_KEY_q || event->keyval == GDK_KEY_Q)) {
    w->app_.exit(0);
    return TRUE;
  }
  return FALSE;
}

gboolean GtkWebWindow::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                        WebKitPolicyDecisionType type, gpointer self) {
  auto* w = static_cast<GtkWebWindow*>(self);
  // A response decision is not a navigation decision, so it has to leave before the cast below.
  // FALSE leaves it to WebKit's default.
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  auto* nav = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(nav);
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  std::string url = webkit_uri_request_get_uri(request);
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    // The callback only learns of the URL; the new window is refused whatever it does.
    if (w->builder_.on_new_window) w->builder_.on_new_window(url);
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  // Without an on_navigation callback navigation is allowed; with one, its answer decides. TRUE is
  // returned either way, because the decision has been made here.
  bool allow = !w->builder_.on_navigation || w->builder_.on_navigation(url);
  if (allow)
    webkit_policy_decision_use(decision);
  else
    webkit_policy_decision_ignore(decision);
  return TRUE;
}

// Reports the URL to the same callback as the new-window branch of on_decide_policy.
GtkWidget* GtkWebWindow::on_create(WebKitWebView*, WebKitNavigationAction* action, gpointer self) {
  auto* w = static_cast<GtkWebWindow*>(self);
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  if (w->builder_.on_new_window) w->builder_.on_new_window(webkit_uri_request_get_uri(request));
  return nullptr;  // no web view ever opens a second window
}

// Only the two ends of a load are passed on; the redirect and commit stages in between are
// ignored.
void GtkWebWindow::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
  auto* w = static_cast<GtkWebWindow*>(self);
  if (event == WEBKIT_LOAD_STARTED) w->app_.handle_page_load(w->label_, PageLoad::Started);
  if (event == WEBKIT_LOAD_FINISHED) w->app_.handle_page_load(w->label_, PageLoad::Finished);
}

void GtkWebWindow::on_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason,
                                 gpointer self) {
  auto* w = static_cast<GtkWebWindow*>(self);
  log::target("shell::window")->warn("the web content of {} terminated", w->label_);
  // A true result means the app has dealt with the loss itself. Otherwise the reload brings the
  // page back in a new web process.
  if (!w->app_.handle_content_terminated(w->label_)) webkit_web_view_reload(view);
}

// WebKit would hand a dropped file to the page and, unless the page stops it, load the file in
// place of the page. With its drop target removed, GTK offers the drag to the window instead.
void GtkWebWindow::take_drops() {
  gtk_drag_dest_unset(GTK_WIDGET(view_));
  static const GtkTargetEntry kFiles[] = {{const_cast<char*>("text/uri-list"), 0, 0}};
  // With no defaults GTK does nothing on its own, so the handlers below must answer each motion
  // with gdk_drag_status, ask for the data and call gtk_drag_finish themselves.
  gtk_drag_dest_set(GTK_WIDGET(window_), GtkDestDefaults(0), kFiles, 1, GDK_ACTION_COPY);
  g_signal_connect(window_, "drag-motion", G_CALLBACK(&on_drag_motion), this);
  g_signal_connect(window_, "drag-leave", G_CALLBACK(&on_drag_leave), this);
  g_signal_connect(window_, "drag-drop", G_CALLBACK(&on_drag_drop), this);
  g_signal_connect(window_, "drag-data-received", G_CALLBACK(&on_drag_data), this);
}

void GtkWebWindow::drag_event(DragDropEvent event) {
  if (builder_.on_drag_drop) builder_.on_drag_drop(event);
}

namespace {

// Scales a point relative to the widget to device pixels: (10, 20) at scale 2 becomes (20, 40).
PhysicalPosition physical_point(GtkWidget* w, gint x, gint y) {
  int scale = gtk_widget_get_scale_factor(w);
  return {x * scale, y * scale};
}

}  // namespace

gboolean GtkWebWindow::on_drag_motion(GtkWidget* widget, GdkDragContext* context, gint x, gint y,
                                      guint time, gpointer self) {
  auto* w = static_cast<GtkWebWindow*>(self);
  // The drag offers no file list, so it is refused with an empty action and no event is raised.
  if (gtk_drag_dest_find_target(widget, context, nullptr) == GDK_NONE) {
    gdk_drag_status(context, GdkDragAction(0), time);
    return TRUE;
  }
  // The drag is back before its pending leave ran. Cancelling the leave keeps dragging_ set, so
  // the handler sees one unbroken drag and gets Over, not a second Enter.
  if (w->leave_source_) {
    g_source_remove(w->leave_source_);
    w->leave_source_ = 0;
  }
  auto kind = w->dragging_ ? DragDropEvent::Kind::Over : DragDropEvent::Kind::Enter;
  w->dragging_ = true;
  gdk_drag_status(context, GDK_ACTION_COPY, time);
  w->drag_event({kind, {}, physical_point(widget, x, y)});
  return TRUE;
}

// GTK reports a leave just before every drop, so the leave waits a turn of the loop: a drop in
// that turn cancels it.
void GtkWebWindow::on_drag_leave(GtkWidget*, GdkDragContext*, guint, gpointer self) {
  auto* w = static_cast<GtkWebWindow*>(self);
  // A leave counts only after an Enter was reported, and one pending source is enough.
  if (!w->dragging_ || w->leave_source_) return;
  w->leave_source_ = g_idle_add(
      [](gpointer data) -> gboolean {
        auto* win = static_cast<GtkWebWindow*>(data);
        win->leave_source_ = 0;
        win->dragging_ = false;
        win->drag_event({DragDropEvent::Kind::Leave, {}, {}});
        return G_SOURCE_REMOVE;
      },
      w);
}

// Only asks for the data; the Drop event is raised by on_drag_data when the data arrives. TRUE
// tells GTK that the drop is being handled.
gboolean GtkWebWindow::on_drag_drop(GtkWidget* widget, GdkDragContext* context, gint x, gint y,
                                    guint time, gpointer self) {
  auto* w = static_cast<GtkWebWindow*>(self);
  if (w->leave_source_) {
    g_source_remove(w->leave_source_);
    w->leave_source_ = 0;
  }
  GdkAtom target = gtk_drag_dest_find_target(widget, context, nullptr);
  if (target == GDK_NONE) {
    gtk_drag_finish(context, FALSE, FALSE, time);
    return TRUE;
  }
  // Kept for on_drag_data, which reports this point and ignores the coordinates passed to it.
  w->dropped_at_ = physical_point(widget, x, y);
  gtk_drag_get_data(widget, context, target, time);
  return TRUE;
}

void GtkWebWindow::on_drag_data(GtkWidget*, GdkDragContext* context, gint, gint,
                                GtkSelectionData* data, guint, guint time, gpointer self) {
  auto* w = static_cast<GtkWebWindow*>(self);
  DragDropEvent event{DragDropEvent::Kind::Drop, {}, w->dropped_at_};
  if (gchar** uris = data ? gtk_selection_data_get_uris(data) : nullptr) {
    for (gchar** u = uris; *u; ++u) {
      // Only files of this machine: a URI naming another host is no path here.
      gchar* host = nullptr;
      // Decodes percent escapes, so "a%20b.txt" gives "a b.txt". A URI that is not a file URI
      // gives null and is skipped; g_free accepts null.
      gchar* path = g_filename_from_uri(*u, &host, nullptr);
      if (path && (!host || std::string_view(host) == "localhost")) event.paths.emplace_back(path);
      g_free(path);
      g_free(host);
    }
    g_strfreev(uris);
  }
  // The state is cleared and the source told the outcome before the callback runs, so the drag is
  // over by then. A drop with no usable path is finished as unsuccessful, yet the Drop event is
  // still sent, with empty paths.
  w->dragging_ = false;
  gtk_drag_finish(context, !event.paths.empty(), FALSE, time);
  w->drag_event(std::move(event));
}

}  // namespace shell::gtk
