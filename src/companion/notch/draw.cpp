/*
 * Paints a view state with Cairo, turning the view's upward y into Cairo's downward y by
 * subtracting from the height. The full drawing clears the surface, fills the outline in black,
 * adds zones, dot and labels, and cuts the popover's hole last so that nothing covers it. The mask
 * repeats only the outline and the hole. Both trace the same outline, so the mask follows the
 * shape that is drawn.
 */
#include "companion/notch/draw.hpp"

#include <pango/pangocairo.h>

#include <cmath>

namespace app_lib::notch {
namespace {

struct Colour {
  double r, g, b;
};
constexpr Colour kBright{0.949, 0.953, 0.969}, kSoft{0.788, 0.8, 0.855}, kDim{0.639, 0.651, 0.706},
    kZone{0.227, 0.239, 0.306}, kAmber{0.941, 0.639, 0.353}, kRed{0.847, 0.231, 0.306};

// Leaves the outline as the context's current path for the caller to fill. At height 100 a point
// at y 30 lands on 70.
void trace(cairo_t* cr, const Shape& shape, double height) {
  cairo_new_path(cr);
  for (const PathStep& step : outline(shape)) {
    std::visit(
        [&](const auto& s) {
          using S = std::decay_t<decltype(s)>;
          if constexpr (std::is_same_v<S, path::MoveTo>)
            cairo_move_to(cr, s.to.x, height - s.to.y);
          else if constexpr (std::is_same_v<S, path::LineTo>)
            cairo_line_to(cr, s.to.x, height - s.to.y);
          else if constexpr (std::is_same_v<S, path::CurveTo>)
            cairo_curve_to(cr, s.c1.x, height - s.c1.y, s.c2.x, height - s.c2.y, s.to.x,
                           height - s.to.y);
          else
            cairo_close_path(cr);
        },
        step);
  }
}

void rounded(cairo_t* cr, const Rect& r, double height, double radius) {
  // Cairo wants the top edge: at height 200, a rectangle at y 20 and 50 high starts at 200 - 70 =
  // 130.
  double x = r.x, y = height - (r.y + r.height), w = r.width, h = r.height;
  // Opposite corners must not overlap, so a 30 by 12 box asked for radius 10 gets 6.
  radius = std::min({radius, w / 2, h / 2});
  // Starts without a current point; otherwise the first arc would be joined to it by a line.
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - radius, y + radius, radius, -M_PI / 2, 0);
  cairo_arc(cr, x + w - radius, y + h - radius, radius, 0, M_PI / 2);
  cairo_arc(cr, x + radius, y + h - radius, radius, M_PI / 2, M_PI);
  cairo_arc(cr, x + radius, y + radius, radius, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

enum class Align { Left, Right, Centre };

void label(cairo_t* cr, const std::string& text, const Rect& r, double height, double size,
           bool medium, bool digits, Colour colour, Align align) {
  // A negative width would also switch off Pango's width limit and let the text run free.
  if (text.empty() || r.width <= 0) return;
  // Fixed font options, so the panel's text looks the same whatever the desktop's settings.
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_set_font_options(cr, options);
  cairo_font_options_destroy(options);
  PangoLayout* pl = pango_cairo_create_layout(cr);
  PangoFontDescription* font = pango_font_description_new();
  pango_font_description_set_family(font, "Sans");
  // An absolute size ignores the desktop's font resolution, so 12 stays 12 units of the view.
  pango_font_description_set_absolute_size(font, size * PANGO_SCALE);
  pango_font_description_set_weight(font, medium ? PANGO_WEIGHT_MEDIUM : PANGO_WEIGHT_NORMAL);
  pango_layout_set_font_description(pl, font);
  pango_font_description_free(font);
  if (digits) {
    PangoAttrList* attrs = pango_attr_list_new();
    // Gives all digits the same width, so a changing number does not shift the text around it. The
    // list takes over the attribute, and the layout keeps its own reference to the list, hence the
    // unref.
    pango_attr_list_insert(attrs, pango_attr_font_features_new("tnum"));
    pango_layout_set_attributes(pl, attrs);
    pango_attr_list_unref(attrs);
  }
  pango_layout_set_text(pl, text.c_str(), -1);
  // The ellipsis and the alignment both work against this width; without it Pango has no edge to
  // cut at.
  pango_layout_set_width(pl, int(r.width * PANGO_SCALE));
  pango_layout_set_ellipsize(pl, PANGO_ELLIPSIZE_END);
  // Line breaks in the text do not start a new paragraph, which keeps the label on one line.
  pango_layout_set_single_paragraph_mode(pl, TRUE);
  pango_layout_set_alignment(pl, align == Align::Left    ? PANGO_ALIGN_LEFT
                                 : align == Align::Right ? PANGO_ALIGN_RIGHT
                                                         : PANGO_ALIGN_CENTER);
  int lw = 0, lh = 0;
  pango_layout_get_pixel_size(pl, &lw, &lh);
  // Centres the text by its measured height: in a view 200 high, a box at y 150 and 20 high with
  // 16-high text gives 30 + 2 = 32. Taller text overhangs equally at both ends.
  double top = height - (r.y + r.height) + (r.height - lh) / 2;
  cairo_set_source_rgb(cr, colour.r, colour.g, colour.b);
  cairo_move_to(cr, r.x, top);
  pango_cairo_show_layout(cr, pl);
  g_object_unref(pl);
}

}  // namespace

void draw_view(cairo_t* cr, const ViewState& v, double /*width*/, double height) {
  cairo_save(cr);
  // Replaces the pixels, alpha included; painting a clear colour with the usual operator would
  // leave the old image in place.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_rgba(cr, 0, 0, 0, 0);
  cairo_paint(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  trace(cr, v.shape, height);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_fill(cr);
  if (v.layout) {
    const Layout& l = *v.layout;
    if (v.dragging) {
      auto zone = [&](const Rect& r, DropSide side) {
        if (r.width <= 0 || r.height <= 0) return;
        rounded(cr, r, height, 10);
        // An unset side equals neither zone, so both are then outlined without a highlight.
        if (v.side == side) {
          cairo_set_source_rgba(cr, 1, 1, 1, 0.1);
          // Keeps the path for the stroke that follows.
          cairo_fill_preserve(cr);
        }
        cairo_set_source_rgb(cr, kZone.r, kZone.g, kZone.b);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
      };
      zone(l.left_zone, DropSide::File);
      zone(l.right_zone, DropSide::Ask);
    }
    if (v.dot != 0) {
      // Kind 3 sits on the right and the others on the left. The accent colours kind 1 only, and
      // without one it falls back to the bright colour.
      const Dot& d = v.dot == 3 ? l.right_dot : l.left_dot;
      Colour c = v.dot == 2               ? kAmber
                 : v.dot == 4             ? kRed
                 : v.dot == 1 && v.accent ? Colour{v.accent->red, v.accent->green, v.accent->blue}
                                          : kBright;
      cairo_new_path(cr);
      cairo_arc(cr, d.x, height - d.y, d.diameter / 2, 0, 2 * M_PI);
      cairo_set_source_rgb(cr, c.r, c.g, c.b);
      cairo_fill(cr);
    }
    Align body = l.centred ? Align::Centre : Align::Left;
    label(cr, v.wing_left, l.left_label, height, 12, true, false, kBright, Align::Left);
    label(cr, v.wing_right, l.right_label, height, 12, false, true, kSoft, Align::Right);
    if (v.body_lines) {
      label(cr, v.line1, l.line1, height, 13, true, false, kBright, body);
      label(cr, v.line2, l.line2, height, 13, false, true, kDim, body);
    }
  }
  if (v.hole) {
    // Clears to transparent instead of painting, so the docked popover shows through. The restore
    // below puts the caller's operator back.
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    const Rect& h = *v.hole;
    cairo_rectangle(cr, h.x, height - (h.y + h.height), h.width, h.height);
    cairo_fill(cr);
  }
  cairo_restore(cr);
}

// The caller owns the returned surface and must release it with cairo_surface_destroy.
cairo_surface_t* paint_mask(const ViewState& v, int width, int height) {
  cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, width, height);
  cairo_t* cr = cairo_create(mask);
  // Without smoothing each pixel is either fully in or fully out, as a window shape without
  // transparency needs.
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  trace(cr, v.shape, height);
  cairo_set_source_rgba(cr, 0, 0, 0, 1);
  cairo_fill(cr);
  if (v.hole) {
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_rectangle(cr, v.hole->x, height - (v.hole->y + v.hole->height), v.hole->width,
                    v.hole->height);
    cairo_fill(cr);
  }
  // Releases only the context; the surface keeps the reference that is handed to the caller.
  cairo_destroy(cr);
  return mask;
}

}  // namespace app_lib::notch
