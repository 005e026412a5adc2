// The notch panel's window on a real X display (run under xvfb-run, without a compositor): each
// look as the screen shows it, against the same look drawn on an image by the test.
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "companion/notch/draw.hpp"
#include "shell/overlay.hpp"

// Last: Xlib defines macros (Status, None) that clash with the names above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#undef Status
#undef None

namespace {

using namespace app_lib::notch;

void pump(int ms) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
    g_usleep(5000);
  }
}

// The screen's pixels in a rectangle, as 0xRRGGBB.
std::vector<std::uint32_t> grab(Display* x, int left, int top, int w, int h) {
  XSync(x, False);
  XImage* img =
      XGetImage(x, DefaultRootWindow(x), left, top, unsigned(w), unsigned(h), AllPlanes, ZPixmap);
  std::vector<std::uint32_t> out;
  for (int py = 0; py < h; ++py)
    for (int px = 0; px < w; ++px) out.push_back(std::uint32_t(XGetPixel(img, px, py)) & 0xffffff);
  XDestroyImage(img);
  return out;
}

struct Look {
  const char* name;
  ViewState view;
  int width, height;
};

ViewState with_layout(Mode mode, bool split, const Shape& shape) {
  ViewState v;
  v.shape = shape;
  v.layout = layout(mode, split, shape, 200, 32);
  return v;
}

std::vector<Look> looks() {
  std::vector<Look> out;
  ViewState rest = with_layout(Mode::Rest, false, {384, 32, 6, 12});
  rest.dot = 2;
  rest.wing_left = "Essay";
  rest.wing_right = "in 12 min";
  out.push_back({"rest with something due", rest, 396, 32});
  ViewState said = with_layout(Mode::Said, false, {384, 62, 8, 18});
  said.line1 = "Filed in COMP1234/week1.pdf";
  out.push_back({"said", said, 400, 62});
  ViewState drag = with_layout(Mode::Drag, true, {420, 104, 10, 22});
  drag.dragging = true;
  drag.side = DropSide::Ask;
  drag.line1 = "File it";
  drag.line2 = "Ask Vessa";
  out.push_back({"drag over the ask half", drag, 440, 104});
  ViewState pill = with_layout(Mode::Pill, false, {220, 28, 0, 14});
  pill.line1 = "Vessa";
  out.push_back({"pill", pill, 220, 28});
  return out;
}

TEST(NotchPanelWindow, EachLookOnScreenMatchesItsDrawing) {
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
  Display* x = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
  for (const Look& look : looks()) {
    SCOPED_TRACE(look.name);
    ViewState view = look.view;
    shell::overlay::Handlers h;
    h.draw = [&view](cairo_t* cr, int w, int ht) { draw_view(cr, view, w, ht); };
    h.mask = [&view](int w, int ht) { return paint_mask(view, w, ht); };
    auto made = shell::overlay::create("Lumora notch", h);
    ASSERT_TRUE(made);
    auto& panel = *made.value();
    ASSERT_FALSE(panel.composited());
    const int left = 700, top = 0;
    auto before = grab(x, left, top, look.width, look.height);
    panel.place(left, top, look.width, look.height);
    panel.show();
    panel.redraw();
    pump(400);

    cairo_surface_t* ref = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, look.width, look.height);
    cairo_t* cr = cairo_create(ref);
    draw_view(cr, view, look.width, look.height);
    cairo_destroy(cr);
    cairo_surface_flush(ref);
    auto screen = grab(x, left, top, look.width, look.height);
    int stride = cairo_image_surface_get_stride(ref) / 4;
    auto* px = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(ref));
    int opaque = 0, same = 0, clear = 0, untouched = 0;
    for (int py = 0; py < look.height; ++py)
      for (int pxi = 0; pxi < look.width; ++pxi) {
        std::uint32_t r = px[py * stride + pxi];
        std::uint32_t s = screen[std::size_t(py * look.width + pxi)];
        if (r >> 24 == 255) {
          ++opaque;
          auto near = [](std::uint32_t a, std::uint32_t b, int shift) {
            // Half-covered edges blend a shade apart between the screen and an image.
            return std::abs(int(a >> shift & 255) - int(b >> shift & 255)) <= 6;
          };
          same += near(r, s, 16) && near(r, s, 8) && near(r, s, 0);
        } else if (r >> 24 == 0) {
          ++clear;
          untouched += s == before[std::size_t(py * look.width + pxi)];
        }
      }
    cairo_surface_destroy(ref);
    EXPECT_GT(opaque, look.width * look.height / 3);
    // Text is drawn with the same fonts, so every painted pixel matches.
    EXPECT_GE(same, opaque * 99 / 100) << same << " of " << opaque;
    // Without a compositor the window is cut to the shape: outside it the desktop shows.
    EXPECT_GE(untouched, clear * 95 / 100) << untouched << " of " << clear;
    panel.hide();
    pump(50);
  }
}

}  // namespace
