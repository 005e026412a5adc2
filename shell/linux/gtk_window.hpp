/*
 * Declares the GTK implementation of Window, one object per top-level window with its web view.
 * The constructor only stores its arguments; create() must follow on the main thread before the
 * other methods are of use. The overrides form the interface for the shell, while the private
 * static functions are the signal handlers through which GTK and WebKit call back. These share the
 * focus, drag and destroyed flags with the public methods.
 */
#pragma once
// Internal to the GTK back end: nothing outside shell/linux includes this.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "../app.hpp"

namespace shell::gtk {

class GtkPlatform;

// Has to be owned by a shared_ptr: on_main and on_destroy call shared_from_this() to keep the
// object alive across turns of the event loop.
class GtkWebWindow : public Window, public std::enable_shared_from_this<GtkWebWindow> {
 public:
  GtkWebWindow(App& app, GtkPlatform& platform, WindowBuilder builder);
  ~GtkWebWindow() override;

  void create();  // builds the widgets and loads the page; main thread only

  const std::string& label() const override { return label_; }
  Result<PhysicalPosition> outer_position() const override;
  Result<double> scale_factor() const override;
  Status set_position(double x, double y) override;
  Result<Size> inner_size() const override;
  Status set_size(double width, double height) override;
  Status set_min_size(std::optional<Size> size) override;
  Status center() override;
  Status show() override;
  Status hide() override;
  Status set_focus() override;
  Status unminimize() override;
  bool is_visible() const override;
  bool is_focused() const override;
  bool is_fullscreen() const override;
  Status set_always_on_top(bool on) override;
  Status set_decorations(bool on) override;
  Status set_visible_on_all_workspaces(bool on) override;
  std::optional<Monitor> current_monitor() const override;
  std::optional<Monitor> primary_monitor() const override;
  std::vector<Monitor> available_monitors() const override;
  Status set_title(const std::string& title) override;
  std::string title() const override;
  Status start_dragging() override;
  std::string url() const override;
  Status close() override;
  Status reload() override;
  Status eval(std::string script) override;

  // Null until create() has run; the same holds for gtk_window().
  WebKitWebView* web_view() const { return view_; }
  GtkWindow* gtk_window() const { return window_; }

 private:
  // Static because GTK calls plain C functions; the object comes back as self, the pointer given
  // when the signal was connected.
  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self);
  static void on_destroy(GtkWidget*, gpointer self);
  static gboolean on_focus_in(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean on_focus_out(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision*, WebKitPolicyDecisionType,
                                   gpointer self);
  static GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer self);
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent, gpointer self);
  static void on_terminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer self);
  static gboolean on_key(GtkWidget*, GdkEventKey*, gpointer self);
  // File drags the shell takes from the web view.
  void take_drops();
  void drag_event(DragDropEvent event);
  static gboolean on_drag_motion(GtkWidget*, GdkDragContext*, gint x, gint y, guint time,
                                 gpointer self);
  static void on_drag_leave(GtkWidget*, GdkDragContext*, guint time, gpointer self);
  static gboolean on_drag_drop(GtkWidget*, GdkDragContext*, gint x, gint y, guint time,
                               gpointer self);
  static void on_drag_data(GtkWidget*, GdkDragContext*, gint x, gint y, GtkSelectionData*,
                           guint info, guint time, gpointer self);
  // Defined in gtk_window.cpp, so it can be used only there.
  template <typename F>
  Status on_main(F&& f) const;

  App& app_;
  GtkPlatform& platform_;
  // Must stay above label_, which is initialised from it.
  WindowBuilder builder_;
  std::string label_;
  GtkWindow* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  bool focused_ = false;
  // Set once by on_destroy and not cleared again; window_ and view_ keep their old values but are
  // no longer usable.
  bool destroyed_ = false;
  bool dragging_ = false;   // a file drag is over the window
  // Zero when no leave is pending.
  guint leave_source_ = 0;  // a leave waiting to see whether a drop follows it
  // Device pixels relative to the window, set by on_drag_drop and read by on_drag_data.
  PhysicalPosition dropped_at_;
};

}  // namespace shell::gtk
