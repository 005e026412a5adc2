/*
 * Lets the user click a window on an X11 desktop and saves its picture as a PNG, and scales a PNG
 * down in place. pick_window puts up an invisible widget that grabs pointer and keyboard, then
 * returns; a click or Escape later reaches on_button or on_key. A left click finds the window
 * under the pointer and writes its picture. Each way out goes through Pick::end, which releases
 * the grab, frees the pick and reports the result once.
 */
#include "../screen.hpp"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <memory>
#include <string>

// Xlib names macros after our types.
#undef Status
#undef None

namespace shell::screen {
namespace {

// Takes over the error and frees it, so callers must not touch it afterwards.
Status failed(GError* error, const char* fallback) {
  std::string why = error ? error->message : fallback;
  if (error) g_error_free(error);
  return Status::failure(why);
}

// One pick in progress: an input-only window holds the pointer and keyboard until it ends.
struct Pick {
  std::filesystem::path png;
  std::function<void(Status)> done;
  GtkWidget* grabber = nullptr;
  // Set only while the grab is held, so end() does not release a grab that was never obtained or
  // is already gone.
  GdkSeat* seat = nullptr;
  bool ended = false;

  void end(Status result) {
    if (ended) return;
    ended = true;
    if (seat) gdk_seat_ungrab(seat);
    // Destroying the grabber frees this object, so the callback is moved to a local first and no
    // member may be used after that.
    auto finish = std::move(done);
    if (grabber) {
      gtk_grab_remove(grabber);
      gtk_widget_destroy(grabber);  // frees this pick
    }
    finish(std::move(result));
  }
};

// The top-level window under the root point, as the window manager framed it.
bool frame_at(GdkDisplay* display, GdkRectangle& out) {
  Display* xd = GDK_DISPLAY_XDISPLAY(display);
  ::Window root = DefaultRootWindow(xd);
  ::Window root_back = 0, child = 0;
  int rx = 0, ry = 0, wx = 0, wy = 0;
  unsigned mask = 0;
  // The child is a direct child of the root, so its position is already in root coordinates. It is
  // 0 when the pointer is over the bare desktop.
  if (!XQueryPointer(xd, root, &root_back, &child, &rx, &ry, &wx, &wy, &mask) || child == 0)
    return false;
  XWindowAttributes attrs;
  if (!XGetWindowAttributes(xd, child, &attrs) || attrs.map_state != IsViewable) return false;
  out = {attrs.x, attrs.y, attrs.width, attrs.height};
  return attrs.width > 0 && attrs.height > 0;
}

Status write_picture(GdkDisplay* display, const GdkRectangle& frame,
                     const std::filesystem::path& png) {
  GdkWindow* root = gdk_screen_get_root_window(gdk_display_get_default_screen(display));
  // Only what lies on the screen can be read.
  int left = std::max(frame.x, 0), top = std::max(frame.y, 0);
  // A frame at x = -50 with width 300 gives left 0 and right 250, so 250 columns are read.
  int right = std::min(frame.x + frame.width, gdk_window_get_width(root));
  int bottom = std::min(frame.y + frame.height, gdk_window_get_height(root));
  // Entirely off the screen: the result is success, but no file is written.
  if (right <= left || bottom <= top) return {};
  GdkPixbuf* picture = gdk_pixbuf_get_from_window(root, left, top, right - left, bottom - top);
  if (!picture) return Status::failure("the window's picture could not be read");
  GError* error = nullptr;
  bool saved = gdk_pixbuf_save(picture, png.c_str(), "png", &error, nullptr);
  g_object_unref(picture);
  if (!saved) return failed(error, "the picture could not be written");
  return {};
}

gboolean on_button(GtkWidget*, GdkEventButton* event, gpointer data) {
  auto* pick = static_cast<Pick*>(data);
  // Any button but the left one cancels, which reports success without a file.
  if (event->button != 1) {
    pick->end({});
    return TRUE;
  }
  GdkDisplay* display = gdk_display_get_default();
  // The grab ends first, so the picture shows the screen as the student sees it.
  if (pick->seat) gdk_seat_ungrab(pick->seat);
  // Cleared so that end() does not ungrab a second time.
  pick->seat = nullptr;
  GdkRectangle frame{};
  Status result;
  if (frame_at(display, frame)) result = write_picture(display, frame, pick->png);
  pick->end(std::move(result));
  return TRUE;
}

// Escape cancels as a right click does; other keys are swallowed while the pick lasts.
gboolean on_key(GtkWidget*, GdkEventKey* event, gpointer data) {
  if (event->keyval == GDK_KEY_Escape) static_cast<Pick*>(data)->end({});
  return TRUE;
}

}  // namespace

void pick_window(const std::filesystem::path& png, std::function<void(Status)> done) {
  GdkDisplay* display = gdk_display_get_default();
  if (!display || !GDK_IS_X11_DISPLAY(display))
    return done(Status::failure("windows can be picked only on an X11 desktop"));
  auto* pick = new Pick{png, std::move(done)};
  pick->grabber = gtk_invisible_new();
  // The grabber owns the pick from here on: destroying the widget runs this deleter.
  g_object_set_data_full(G_OBJECT(pick->grabber), "lumora-pick", pick,
                         [](gpointer p) { delete static_cast<Pick*>(p); });
  gtk_widget_add_events(pick->grabber,
                        GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_KEY_PRESS_MASK);
  g_signal_connect(pick->grabber, "button-release-event", G_CALLBACK(&on_button), pick);
  g_signal_connect(pick->grabber, "key-press-event", G_CALLBACK(&on_key), pick);
  gtk_widget_show(pick->grabber);
  GdkCursor* cross = gdk_cursor_new_for_display(display, GDK_CROSSHAIR);
  GdkSeat* seat = gdk_display_get_default_seat(display);
  GdkGrabStatus grabbed =
      gdk_seat_grab(seat, gtk_widget_get_window(pick->grabber), GDK_SEAT_CAPABILITY_ALL, FALSE,
                    cross, nullptr, nullptr, nullptr);
  if (cross) g_object_unref(cross);
  if (grabbed != GDK_GRAB_SUCCESS) {
    // pick->seat is still null here, so end() skips the ungrab and only cleans up and reports.
    pick->end(Status::failure("another program holds the pointer"));
    return;
  }
  pick->seat = seat;
  gtk_grab_add(pick->grabber);
}

// Keeps the proportions: 3000 by 2000 with longest 1500 becomes 1500 by 1000. A picture that
// already fits is left untouched, and a larger one is overwritten.
Status shrink_png(const std::filesystem::path& png, int longest) {
  int width = 0, height = 0;
  if (!gdk_pixbuf_get_file_info(png.c_str(), &width, &height))
    return Status::failure("the file is not a picture");
  if (width <= longest && height <= longest) return {};
  GError* error = nullptr;
  GdkPixbuf* smaller =
      gdk_pixbuf_new_from_file_at_scale(png.c_str(), longest, longest, TRUE, &error);
  if (!smaller) return failed(error, "the picture could not be read");
  bool saved = gdk_pixbuf_save(smaller, png.c_str(), "png", &error, nullptr);
  g_object_unref(smaller);
  if (!saved) return failed(error, "the smaller picture could not be written");
  return {};
}

}  // namespace shell::screen
