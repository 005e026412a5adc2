/*
 * Describes the desktop through GDK's monitors, with Xlib and XRandR adding output names, refresh
 * rates, mirroring, the active window's state and the pointer. The display list starts from GDK's
 * monitors and matches XRandR outputs to them by rectangle, so without an X11 display it still
 * returns monitors, only unnamed. Change notices run separately: the first watcher installs the
 * hooks, and the hooks end in one loop over a process-wide callback list, passing true when
 * monitors changed or the machine woke and false when the active window or desktop changed.
 */
#include "../displays.hpp"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <algorithm>

// Xlib defines macros named like the shell's types.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#undef Status
#undef None

namespace shell::displays {
namespace {

::Display* xdisplay() {
  // Null under another backend such as Wayland as well as without a display, so callers test it
  // before using Xlib.
  GdkDisplay* d = gdk_display_get_default();
  if (!d || !GDK_IS_X11_DISPLAY(d)) return nullptr;
  return GDK_DISPLAY_XDISPLAY(d);
}

bool built_in_name(const std::string& name) {
  for (const char* prefix : {"eDP", "LVDS", "DSI"})
    if (name.rfind(prefix, 0) == 0) return true;
  return false;
}

struct Output {
  std::string name;
  PhysicalRect rect;
  RRCrtc crtc;
  double refresh;
};

// Pixel clock divided by the pixels of a whole frame, blanking included: 148500000 / (2200 * 1125)
// is 60. An unlisted mode or zero totals give 60 too.
double rate(const XRRScreenResources* res, RRMode mode) {
  for (int i = 0; i < res->nmode; ++i) {
    const XRRModeInfo& m = res->modes[i];
    if (m.id == mode && m.hTotal && m.vTotal) return double(m.dotClock) / (m.hTotal * m.vTotal);
  }
  return 60;
}

// The outputs that show a picture, from XRandR.
std::vector<Output> outputs(::Display* x, RROutput* primary) {
  std::vector<Output> out;
  ::Window root = DefaultRootWindow(x);
  XRRScreenResources* res = XRRGetScreenResourcesCurrent(x, root);
  if (!res) return out;
  *primary = XRRGetOutputPrimary(x, root);
  for (int i = 0; i < res->noutput; ++i) {
    XRROutputInfo* info = XRRGetOutputInfo(x, res, res->outputs[i]);
    if (!info) continue;
    // A connected output that is switched off has no controller, and so no rectangle to match.
    if (info->connection == RR_Connected && info->crtc) {
      if (XRRCrtcInfo* c = XRRGetCrtcInfo(x, res, info->crtc)) {
        out.push_back({std::string(info->name, std::size_t(info->nameLen)),
                       {c->x, c->y, int(c->width), int(c->height)},
                       info->crtc,
                       rate(res, c->mode)});
        // The primary output goes to the front, because the display list takes a monitor's name
        // and rate from the first output that matches.
        if (res->outputs[i] == *primary) std::swap(out.back(), out.front());
        XRRFreeCrtcInfo(c);
      }
    }
    XRRFreeOutputInfo(info);
  }
  XRRFreeScreenResources(res);
  return out;
}

bool same(const PhysicalRect& a, const PhysicalRect& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

}  // namespace

std::vector<Display> list() {
  std::vector<Display> out;
  GdkDisplay* gd = gdk_display_get_default();
  if (!gd) return out;
  std::vector<Output> outs;
  if (::Display* x = xdisplay()) {
    RROutput primary = 0;
    outs = outputs(x, &primary);
  }
  int n = gdk_display_get_n_monitors(gd);
  GdkMonitor* primary = gdk_display_get_primary_monitor(gd);
  for (int i = 0; i < n; ++i) {
    GdkMonitor* m = gdk_display_get_monitor(gd, i);
    GdkRectangle g, w;
    gdk_monitor_get_geometry(m, &g);
    gdk_monitor_get_workarea(m, &w);
    Display d;
    d.frame = {g.x, g.y, g.width, g.height};
    d.work_area = {w.x, w.y, w.width, w.height};
    // With no primary monitor set, the first one stands in, so a non-empty list has a primary.
    d.primary = m == primary || (!primary && i == 0);
    int scale = std::max(gdk_monitor_get_scale_factor(m), 1);
    for (const auto& o : outs) {
      // XRandR counts physical pixels and GDK logical ones, so 3840 by 2160 at scale 2 must become
      // 1920 by 1080 before the comparison.
      PhysicalRect logical{o.rect.x / scale, o.rect.y / scale, o.rect.width / scale,
                           o.rect.height / scale};
      if (!same(logical, d.frame)) continue;
      if (d.name.empty()) {
        d.name = o.name;
        if (o.refresh > 1) d.refresh = o.refresh;
      }
      // One matching output is enough: a laptop panel mirrored to a projector counts as built in
      // even when the projector gave the name.
      d.built_in = d.built_in || built_in_name(o.name);
    }
    // Two outputs on one controller, or two controllers with one picture, mirror each other.
    for (std::size_t a = 0; a < outs.size(); ++a)
      for (std::size_t b = a + 1; b < outs.size(); ++b)
        if ((outs[a].crtc == outs[b].crtc || same(outs[a].rect, outs[b].rect)) &&
            same({outs[a].rect.x / scale, outs[a].rect.y / scale, outs[a].rect.width / scale,
                  outs[a].rect.height / scale},
                 d.frame))
          d.mirrored = true;
    out.push_back(std::move(d));
  }
  std::stable_partition(out.begin(), out.end(), [](const Display& d) { return d.primary; });
  return out;
}

bool active_full_screen() {
  ::Display* x = xdisplay();
  if (!x) return false;
  GdkDisplay* gd = gdk_display_get_default();
  // The active window can close between the two property reads; without the trap, the resulting X
  // error would reach GDK's handler, which ends the program.
  gdk_x11_display_error_trap_push(gd);
  Atom active_atom = XInternAtom(x, "_NET_ACTIVE_WINDOW", False);
  Atom state_atom = XInternAtom(x, "_NET_WM_STATE", False);
  Atom full = XInternAtom(x, "_NET_WM_STATE_FULLSCREEN", False);
  bool result = false;
  Atom type;
  int format;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(x, DefaultRootWindow(x), active_atom, 0, 1, False, XA_WINDOW, &type,
                         &format, &count, &after, &data) == Success &&
      data && count == 1) {
    ::Window active = *reinterpret_cast<::Window*>(data);
    XFree(data);
    data = nullptr;
    if (active &&
        XGetWindowProperty(x, active, state_atom, 0, 64, False, XA_ATOM, &type, &format, &count,
                           &after, &data) == Success &&
        data) {
      // Xlib returns 32-bit property items as longs, the size of an Atom, so the buffer can be
      // indexed directly on 64-bit systems too.
      auto* atoms = reinterpret_cast<Atom*>(data);
      for (unsigned long i = 0; i < count; ++i) result = result || atoms[i] == full;
    }
  }
  if (data) XFree(data);
  gdk_x11_display_error_trap_pop_ignored(gd);
  return result;
}

Pointer pointer() {
  Pointer p;
  ::Display* x = xdisplay();
  if (!x) return p;
  ::Window root_back, child;
  int rx = 0, ry = 0, wx = 0, wy = 0;
  unsigned int mask = 0;
  // False when the pointer is on another X screen; the default values are then returned.
  if (XQueryPointer(x, DefaultRootWindow(x), &root_back, &child, &rx, &ry, &wx, &wy, &mask)) {
    int scale = 1;
    if (GdkMonitor* m = gdk_display_get_primary_monitor(gdk_display_get_default()))
      scale = std::max(gdk_monitor_get_scale_factor(m), 1);
    p.x = double(rx) / scale;
    p.y = double(ry) / scale;
    p.left_down = mask & Button1Mask;
  }
  return p;
}

bool animations_off() {
  GtkSettings* s = gtk_settings_get_default();
  if (!s) return false;
  gboolean on = TRUE;
  g_object_get(s, "gtk-enable-animations", &on, nullptr);
  return !on;
}

namespace {

std::vector<std::function<void(bool)>>& watchers() {
  static std::vector<std::function<void(bool)>> w;
  return w;
}

// A callback must not register another one from here, since growing the vector would invalidate
// the loop.
void tell(bool displays) {
  for (auto& w : watchers()) w(displays);
}

GdkFilterReturn on_root(GdkXEvent* xevent, GdkEvent*, gpointer) {
  auto* e = static_cast<XEvent*>(xevent);
  if (e->type != PropertyNotify) return GDK_FILTER_CONTINUE;
  ::Display* x = e->xproperty.display;
  if (e->xproperty.atom == XInternAtom(x, "_NET_ACTIVE_WINDOW", False) ||
      e->xproperty.atom == XInternAtom(x, "_NET_CURRENT_DESKTOP", False))
    tell(false);
  return GDK_FILTER_CONTINUE;
}

void on_sleep(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
              GVariant* params, gpointer) {
  // logind sends true before sleep and false after waking; only waking is passed on.
  gboolean going = TRUE;
  g_variant_get(params, "(b)", &going);
  if (!going) tell(true);
}

void on_system_bus(GObject*, GAsyncResult* result, gpointer) {
  GDBusConnection* bus = g_bus_get_finish(result, nullptr);
  if (!bus) return;  // no system bus: waking is not noticed
  // The bus reference is not released, which keeps the connection and this subscription alive.
  g_dbus_connection_signal_subscribe(
      bus, "org.freedesktop.login1", "org.freedesktop.login1.Manager", "PrepareForSleep",
      "/org/freedesktop/login1", nullptr, G_DBUS_SIGNAL_FLAGS_NONE, &on_sleep, nullptr, nullptr);
}

}  // namespace

void watch(std::function<void(bool)> changed) {
  // Read before the push, so that the hooks are installed once; a second set would call every
  // watcher twice.
  bool first = watchers().empty();
  watchers().push_back(std::move(changed));
  if (!first) return;
  if (GdkScreen* screen = gdk_screen_get_default())
    g_signal_connect(screen, "monitors-changed",
                     G_CALLBACK(+[](GdkScreen*, gpointer) { tell(true); }), nullptr);
  if (GdkScreen* screen = gdk_screen_get_default()) {
    GdkWindow* root = gdk_screen_get_root_window(screen);
    // Adds to the mask already there, because setting replaces it and GDK would lose its own root
    // events.
    gdk_window_set_events(root,
                          GdkEventMask(gdk_window_get_events(root) | GDK_PROPERTY_CHANGE_MASK));
    gdk_window_add_filter(root, &on_root, nullptr);
  }
  g_bus_get(G_BUS_TYPE_SYSTEM, nullptr, &on_system_bus, nullptr);
}

}  // namespace shell::displays
