// The notch panel's draw time per frame in its busiest animation: the morph from the peek to the
// open body with text in every label, drawn at the panel's size each frame, as the panel's
// window does. Goal: under 2 ms a frame, so a 120 Hz display never drops one.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "companion/notch/draw.hpp"

using namespace app_lib::notch;

int main() {
  const NotchSpot spot{{656, 950, 200, 32}, {0, 0, 1512, 982}};
  Frame from = notch_frame({Mode::Drag, 1}, spot), to = notch_frame({Mode::Open, 2}, spot);
  constexpr int kFrames = 21;  // 0.34 s at 60 Hz
  constexpr int kRounds = 50;
  std::vector<double> ms;
  for (int round = 0; round < kRounds; ++round) {
    for (int f = 0; f < kFrames; ++f) {
      Frame now = between(from, to, ease(f * kMorphSeconds / (kFrames - 1)));
      ViewState v;
      v.shape = now.shape;
      v.layout = layout(Mode::Drag, true, now.shape, 200, 32);
      v.dragging = true;
      v.side = DropSide::Ask;
      v.dot = 2;
      v.wing_left = "COMP1234 essay";
      v.wing_right = "in 12 min";
      v.line1 = "File in COMP1234";
      v.line2 = "Ask Vessa";
      int w = int(now.width + 0.5), h = int(now.height + 0.5);
      auto start = std::chrono::steady_clock::now();
      cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
      cairo_t* cr = cairo_create(s);
      draw_view(cr, v, w, h);
      cairo_destroy(cr);
      cairo_surface_flush(s);
      cairo_surface_destroy(s);
      ms.push_back(
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
              .count());
    }
  }
  std::sort(ms.begin(), ms.end());
  double sum = 0;
  for (double m : ms) sum += m;
  std::printf(
      "notch draw, peek to open morph: %zu frames, mean %.3f ms, median %.3f ms, "
      "p99 %.3f ms, worst %.3f ms (goal under 2 ms)\n",
      ms.size(), sum / ms.size(), ms[ms.size() / 2], ms[ms.size() * 99 / 100], ms.back());
  return 0;
}
