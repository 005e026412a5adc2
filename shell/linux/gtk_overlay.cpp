/*
 * Draws a small always-on-top GTK popup whose painting and input are left to a set of handlers,
 * and runs timers on GLib's main loop. Signals reach static functions that get the object as their
 * last argument, adapt the event and call the matching handler, if there is one. Size, compositor
 * state and the painted mask meet in reshape, which runs after each of them may have changed.
 * Drags keep state across several signals, since leaving, dropping and receiving the data arrive
 * separately. Everything here belongs on the GTK thread, as nothing is locked.
 */
#include <gtk/gtk.h>

#include <map>

#include "../overlay.hpp"

namespace shell::overlay {
namespace {

// A travel of one wheel step, in points: enough for one swipe.
constexpr double kStepPoints = 20;

class GtkOverlay : public Overlay {
 public:
  // The signals below store a raw `this`, so the object must not move, and its destructor has to
  // destroy the window.
  GtkOverlay(const std::string& title, Handlers handlers) : h_(std::move(handlers)) {
    window_ = gtk_window_new(GTK_WINDOW_POPUP);
    gtk_window_set_title(GTK_WINDOW(window_), title.c_str());
    gtk_window_set_decorated(GTK_WINDOW(window_), FALSE);
    gtk_window_set_keep_above(GTK_WINDOW(window_), TRUE);
    gtk_window_set_accept_focus(GTK_WINDOW(window_), FALSE);
    gtk_window_set_focus_on_map(GTK_WINDOW(window_), FALSE);
    gtk_window_set_skip_taskbar_hint(GTK_WINDOW(window_), TRUE);
    gtk_window_set_skip_pager_hint(GTK_WINDOW(window_), TRUE);
    gtk_window_set_type_hint(GTK_WINDOW(window_), GDK_WINDOW_TYPE_HINT_NOTIFICATION);
    gtk_window_set_resizable(GTK_WINDOW(window_), FALSE);
    gtk_window_stick(GTK_WINDOW(window_));
    GdkScreen* screen = gtk_widget_get_screen(window_);
    // Transparent pixels need a visual with an alpha channel, and it has to be set before the
    // window is realized. Without one the default visual stays, and reshape cuts the window to its
    // shape.
    if (GdkVisual* rgba = gdk_screen_get_rgba_visual(screen)) gtk_widget_set_visual(window_, rgba);
    gtk_widget_set_app_paintable(window_, TRUE);
    gtk_widget_add_events(window_, GDK_ENTER_NOTIFY_MASK | GDK_LEAVE_NOTIFY_MASK |
                                       GDK_BUTTON_PRESS_MASK | GDK_SCROLL_MASK |
                                       GDK_SMOOTH_SCROLL_MASK);
    static const GtkTargetEntry kFiles[] = {{const_cast<char*>("text/uri-list"), 0, 0}};
    // No default drag behaviour is asked for, so on_motion has to send the status, on_drop has to
    // request the data and on_data has to finish the drag.
    gtk_drag_dest_set(window_, GtkDestDefaults(0), kFiles, 1, GDK_ACTION_COPY);
    g_signal_connect(window_, "draw", G_CALLBACK(&on_draw), this);
    g_signal_connect(window_, "enter-notify-event", G_CALLBACK(&on_crossing), this);
    g_signal_connect(window_, "leave-notify-event", G_CALLBACK(&on_crossing), this);
    g_signal_connect(window_, "button-press-event", G_CALLBACK(&on_press), this);
    g_signal_connect(window_, "scroll-event", G_CALLBACK(&on_scroll), this);
    g_signal_connect(window_, "drag-motion", G_CALLBACK(&on_motion), this);
    g_signal_connect(window_, "drag-leave", G_CALLBACK(&on_leave), this);
    g_signal_connect(window_, "drag-drop", G_CALLBACK(&on_drop), this);
    g_signal_connect(window_, "drag-data-received", G_CALLBACK(&on_data), this);
    g_signal_connect(window_, "screen-changed", G_CALLBACK(&on_screen), this);
    g_signal_connect(window_, "composited-changed", G_CALLBACK(&on_composited), this);
  }
  ~GtkOverlay() override {
    // The pending timer holds a raw pointer to this object and would fire on freed memory.
    cancel_leave();
    if (window_) gtk_widget_destroy(window_);
  }

  bool visible() const override { return gtk_widget_get_visible(window_); }
  void show() override {
    gtk_widget_show(window_);
    // Raising comes after showing, as there is no GdkWindow to raise until the widget is realized.
    raise();
  }
  void hide() override { gtk_widget_hide(window_); }
  void place(int x, int y, int width, int height) override {
    // GTK refuses a zero or negative size, so an empty overlay is still one pixel wide and high.
    width = std::max(width, 1);
    height = std::max(height, 1);
    gtk_window_move(GTK_WINDOW(window_), x, y);
    gtk_window_resize(GTK_WINDOW(window_), width, height);
    // A window that is not resizable takes its size from its size request, so the resize alone
    // would not hold.
    gtk_widget_set_size_request(window_, width, height);
    width_ = width;
    height_ = height;
    reshape();
  }
  void set_opacity(double opacity) override { gtk_widget_set_opacity(window_, opacity); }
  void raise() override {
    if (GdkWindow* w = gtk_widget_get_window(window_)) gdk_window_raise(w);
  }
  void redraw() override {
    reshape();
    gtk_widget_queue_draw(window_);
  }
  void set_name(const std::string& name) override {
    if (AtkObject* a = gtk_widget_get_accessible(window_)) atk_object_set_name(a, name.c_str());
    name_ = name;
  }
  bool composited() const override { return gtk_widget_is_composited(window_); }
  void popup_menu(const std::vector<std::string>& items,
                  std::function<void(std::size_t)> chosen) override {
    GtkWidget* menu = gtk_menu_new();
    // The menu outlives this call, so its items share one callback. Each Pick holds a reference
    // and is freed with its signal connection when the item is destroyed.
    auto shared = std::make_shared<std::function<void(std::size_t)>>(std::move(chosen));
    for (std::size_t i = 0; i < items.size(); ++i) {
      GtkWidget* item = gtk_menu_item_new_with_label(items[i].c_str());
      auto* pick = new Pick{shared, i};
      g_signal_connect_data(item, "activate", G_CALLBACK(&on_pick), pick, &free_pick,
                            GConnectFlags(0));
      gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
    }
    gtk_widget_show_all(menu);
    g_signal_connect(menu, "deactivate", G_CALLBACK(&on_menu_gone), nullptr);
    gtk_menu_popup_at_pointer(GTK_MENU(menu), nullptr);
  }

 private:
  struct Pick {
    std::shared_ptr<std::function<void(std::size_t)>> chosen;
    std::size_t index;
  };
  static void on_pick(GtkMenuItem*, gpointer data) {
    auto* p = static_cast<Pick*>(data);
    (*p->chosen)(p->index);
  }
  static void free_pick(gpointer data, GClosure*) { delete static_cast<Pick*>(data); }
  static void on_menu_gone(GtkWidget* menu, gpointer) {
    // Destroyed after the item's activation has run.
    g_idle_add(
        [](gpointer m) -> gboolean {
          gtk_widget_destroy(GTK_WIDGET(m));
          return G_SOURCE_REMOVE;
        },
        menu);
  }

  // Without a compositor transparent pixels show black, so the window takes the painted shape.
  void reshape() {
    if (!h_.mask || composited() || !gtk_widget_get_realized(window_)) {
      // Once a compositor is back, the cut-out shape has to go, or it would go on clipping the
      // soft edges. shaped_ limits this to windows that were really shaped.
      if (shaped_ && composited()) {
        gtk_widget_shape_combine_region(window_, nullptr);
        shaped_ = false;
      }
      return;
    }
    cairo_surface_t* mask = h_.mask(width_, height_);
    // Without a mask the window keeps the shape it had. A mask that is returned belongs to this
    // function, which destroys it below.
    if (!mask) return;
    cairo_region_t* region = gdk_cairo_region_create_from_surface(mask);
    gtk_widget_shape_combine_region(window_, region);
    cairo_region_destroy(region);
    cairo_surface_destroy(mask);
    shaped_ = true;
  }

  static gboolean on_draw(GtkWidget* w, cairo_t* cr, gpointer self) {
    auto* o = static_cast<GtkOverlay*>(self);
    if (o->h_.draw)
      o->h_.draw(cr, gtk_widget_get_allocated_width(w), gtk_widget_get_allocated_height(w));
    // TRUE ends the drawing here, so GTK's own handler doesn't paint after the overlay's.
    return TRUE;
  }
  static gboolean on_crossing(GtkWidget*, GdkEventCrossing* e, gpointer self) {
    auto* o = static_cast<GtkOverlay*>(self);
    // Crossings into or out of a child part of the window are not the pointer leaving it.
    if (e->detail == GDK_NOTIFY_INFERIOR) return FALSE;
    auto& handler = e->type == GDK_ENTER_NOTIFY ? o->h_.enter : o->h_.leave;
    if (handler) handler();
    return FALSE;
  }
  static gboolean on_press(GtkWidget*, GdkEventButton* e, gpointer self) {
    auto* o = static_cast<GtkOverlay*>(self);
    // GTK reports a double click as two plain presses and an extra GDK_2BUTTON_PRESS; the type
    // check keeps that extra event from counting as a third press.
    if (e->type == GDK_BUTTON_PRESS && o->h_.press) o->h_.press(int(e->button), e->x, e->y);
    return TRUE;
  }
  static gboolean on_scroll(GtkWidget*, GdkEventScroll* e, gpointer self) {
    auto* o = static_cast<GtkOverlay*>(self);
    if (!o->h_.scroll) return TRUE;
    // Positive is down. A smooth delta of 0.5 gives 10 points and a wheel step up gives -20;
    // sideways steps leave 0 but still reach the handler.
    double down = 0;
    if (e->direction == GDK_SCROLL_SMOOTH)
      down = e->delta_y * kStepPoints;
    else if (e->direction == GDK_SCROLL_DOWN)
      down = kStepPoints;
    else if (e->direction == GDK_SCROLL_UP)
      down = -kStepPoints;
    bool stop = gdk_event_is_scroll_stop_event(reinterpret_cast<GdkEvent*>(e));
    // The event's time is in milliseconds and is handed on in seconds: 1500 becomes 1.5. `stop`
    // marks the end of a touchpad scroll, when the fingers lift.
    o->h_.scroll(down, e->time / 1000.0, stop);
    return TRUE;
  }
  static bool offers_files(GdkDragContext* ctx) {
    GdkAtom files = gdk_atom_intern_static_string("text/uri-list");
    for (GList* t = gdk_drag_context_list_targets(ctx); t; t = t->next)
      if (GDK_POINTER_TO_ATOM(t->data) == files) return true;
    return false;
  }
  static gboolean on_motion(GtkWidget*, GdkDragContext* ctx, gint x, gint, guint time,
                            gpointer self) {
    auto* o = static_cast<GtkOverlay*>(self);
    // over_ stays true while a leave is pending, so a drag that returns within those 60 ms carries
    // on and does not count as entering again.
    bool entering = !o->over_;
    o->cancel_leave();
    bool taken = offers_files(ctx) && o->h_.drag_over && o->h_.drag_over(x, entering);
    // A refused drag leaves over_ false, so the next motion asks drag_over again with `entering`
    // true.
    o->over_ = taken;
    gdk_drag_status(ctx, taken ? GDK_ACTION_COPY : GdkDragAction(0), time);
    return TRUE;
  }
  // The toolkit reports leaving just before a drop, so leaving counts only if no drop follows.
  static void on_leave(GtkWidget*, GdkDragContext*, guint, gpointer self) {
    auto* o = static_cast<GtkOverlay*>(self);
    if (!o->over_) return;
    o->cancel_leave();
    // The timer gives a drop 60 ms to follow. Both on_motion and on_drop cancel it; if neither
    // comes, the drag has really left and the handler is told.
    o->leave_timer_ = g_timeout_add(
        60,
        [](gpointer s) -> gboolean {
          auto* ov = static_cast<GtkOverlay*>(s);
          ov->leave_timer_ = 0;
          ov->over_ = false;
          if (ov->h_.drag_leave) ov->h_.drag_leave();
          return G_SOURCE_REMOVE;
        },
        o);
  }
  void cancel_leave() {
    if (leave_timer_) g_source_remove(leave_timer_);
    // Zeroed so that a source already removed is not removed twice; the timer's own callback does
    // the same before it returns.
    leave_timer_ = 0;
  }
  static gboolean on_drop(GtkWidget* w, GdkDragContext* ctx, gint x, gint, guint time,
                          gpointer self) {
    auto* o = static_cast<GtkOverlay*>(self);
    o->cancel_leave();
    if (!offers_files(ctx)) return FALSE;
    // The data arrives later in on_data, so the drop's position is kept here until then.
    o->drop_x_ = x;
    gtk_drag_get_data(w, ctx, gdk_atom_intern_static_string("text/uri-list"), time);
    return TRUE;
  }
  static void on_data(GtkWidget*, GdkDragContext* ctx, gint, gint, GtkSelectionData* data, guint,
                      guint time, gpointer self) {
    auto* o = static_cast<GtkOverlay*>(self);
    o->over_ = false;
    const guchar* bytes = gtk_selection_data_get_data(data);
    gint length = gtk_selection_data_get_length(data);
    std::string list = bytes && length > 0
                           ? std::string(reinterpret_cast<const char*>(bytes), std::size_t(length))
                           : std::string();
    // A failed transfer still reaches the handler, with an empty list. Whatever it returns, the
    // drag must be finished, or the source would be left waiting.
    bool taken = o->h_.drop && o->h_.drop(list, o->drop_x_);
    gtk_drag_finish(ctx, taken, FALSE, time);
  }
  static void on_screen(GtkWidget* w, GdkScreen*, gpointer) {
    // A visual belongs to one screen, so it is chosen anew when the window changes screens.
    if (GdkVisual* rgba = gdk_screen_get_rgba_visual(gtk_widget_get_screen(w)))
      gtk_widget_set_visual(w, rgba);
  }
  static void on_composited(GtkWidget*, gpointer self) { static_cast<GtkOverlay*>(self)->redraw(); }

  Handlers h_;
  GtkWidget* window_ = nullptr;
  int width_ = 1, height_ = 1;
  bool shaped_ = false, over_ = false;
  guint leave_timer_ = 0;
  double drop_x_ = 0;
  std::string name_;
};

// Owned by its GLib source, whose destroy notifier deletes it when the timer ends or is cancelled.
struct Timer {
  std::function<void()> work;
  bool repeat;
  std::uint64_t id;
};

// Never destroyed, as GLib's sources may outlive static destructors.
std::map<std::uint64_t, guint>& timers() {
  static auto* t = new std::map<std::uint64_t, guint>;
  return *t;
}

std::uint64_t start(double seconds, std::function<void()> work, bool repeat) {
  static std::uint64_t next = 0;
  // Ids count up from 1 and are not reused, unlike GLib's source ids, so an old id can't cancel a
  // newer timer.
  auto* t = new Timer{std::move(work), repeat, ++next};
  // Negative delays become 0, and adding 0.5 rounds to the nearest millisecond: 0.0166 s gives
  // 17.1, cut to 17.
  guint ms = guint(std::max(seconds, 0.0) * 1000 + 0.5);
  guint source = g_timeout_add_full(
      G_PRIORITY_DEFAULT, ms,
      [](gpointer data) -> gboolean {
        auto* timer = static_cast<Timer*>(data);
        bool repeat = timer->repeat;
        // A one-shot timer leaves the map before its work runs, so cancelling it from inside the
        // work, or later, finds nothing.
        if (!repeat) timers().erase(timer->id);
        auto work = timer->work;  // the work may cancel its own timer
        work();
        return repeat ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
      },
      t, [](gpointer data) { delete static_cast<Timer*>(data); });
  timers()[t->id] = source;
  return t->id;
}

}  // namespace

Result<std::unique_ptr<Overlay>> create(const std::string& title, Handlers handlers) {
  // GTK can't create a window without a display, so this is reported as a failure before any
  // widget is made.
  if (!gdk_display_get_default())
    return Result<std::unique_ptr<Overlay>>::failure("there is no display");
  std::unique_ptr<Overlay> o = std::make_unique<GtkOverlay>(title, std::move(handlers));
  return o;
}

std::uint64_t after(double seconds, std::function<void()> work) {
  return start(seconds, std::move(work), false);
}

std::uint64_t repeating(double seconds, std::function<void()> work) {
  return start(seconds, std::move(work), true);
}

void cancel(std::uint64_t timer) {
  auto it = timers().find(timer);
  // Cancelling a timer that has fired or was cancelled before does nothing; GLib would warn about
  // removing an unknown source.
  if (it == timers().end()) return;
  guint source = it->second;
  // The entry goes before the source, since removing the source frees the Timer and with it the
  // work, whose destructors may run other code.
  timers().erase(it);
  g_source_remove(source);
}

}  // namespace shell::overlay
