#pragma once
// The notch's view drawn with Cairo and Pango: the black shape, the drop zones, the dot and the
// four labels. The same call draws the panel on the screen and a test's image.
#include <cairo.h>

#include "companion/notch/chassis.hpp"

namespace app_lib::notch {

/// Draws the view on a `width` × `height` surface that starts out clear.
void draw_view(cairo_t* cr, const ViewState& view, double width, double height);

/// The part of a `width` × `height` view that is painted: the outline less the popover's hole,
/// as an 8-bit alpha mask, for desktops that cannot show a window's transparency.
cairo_surface_t* paint_mask(const ViewState& view, int width, int height);

}  // namespace app_lib::notch
