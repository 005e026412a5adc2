/*
 * Shows the app's tray icon by one of two means, chosen once in create: a GtkStatusIcon when an
 * X11 tray host is running, otherwise an application indicator. Both use the same GTK menu, whose
 * items report their id to the builder's menu callback. Only the status icon connects mouse
 * handlers, so tray click events come from that kind alone. kind_ records the choice and decides
 * how icon_ is cast later, so the setters need a create that succeeded.
 */
#include "gtk_tray.hpp"

#include <gdk/gdkx.h>
#include <libayatana-appindicator/app-indicator.h>
// Xlib names a macro after our result type.
#undef Status

#include <filesystem>

#include "../accelerator.hpp"
#include "../log.hpp"

namespace shell::gtk {
namespace {

// Gives the caller a pixbuf to release, or null for an empty icon or a buffer of the wrong size. A
// 22 x 22 icon needs exactly 22 x 22 x 4 = 1936 bytes.
GdkPixbuf* pixbuf_of(const Icon& icon) {
  if (!icon.width || icon.rgba.size() != std::size_t(icon.width) * icon.height * 4) return nullptr;
  // The copy keeps the pixbuf independent of the icon's storage.
  GdkPixbuf* view =
      gdk_pixbuf_new_from_data(icon.rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, icon.width,
                               icon.height, icon.width * 4, nullptr, nullptr);
  GdkPixbuf* copy = gdk_pixbuf_copy(view);
  g_object_unref(view);
  return copy;
}

// Only draws the shortcut beside the item's text; it binds no key. Text that cannot be parsed or
// an unknown key leaves the item without a hint.
void set_accelerator(GtkWidget* item, const std::string& text) {
  auto parsed = Accelerator::parse(text);
  if (!parsed) return;
  // GDK gives "Q" and "q" different key values, so a single letter is lowered and Shift is shown
  // only when asked for. Longer names such as "F5" go through unchanged.
  std::string name =
      parsed->key.size() == 1 ? std::string(1, char(std::tolower(parsed->key[0]))) : parsed->key;
  guint key = gdk_keyval_from_name(name.c_str());
  if (key == GDK_KEY_VoidSymbol) return;
  int mods = (parsed->ctrl ? GDK_CONTROL_MASK : 0) | (parsed->shift ? GDK_SHIFT_MASK : 0) |
             (parsed->alt ? GDK_MOD1_MASK : 0) | (parsed->super ? GDK_SUPER_MASK : 0);
  if (auto* label = GTK_ACCEL_LABEL(gtk_bin_get_child(GTK_BIN(item))))
    gtk_accel_label_set_accel(label, key, static_cast<GdkModifierType>(mods));
}

}  // namespace

// GtkStatusIcon is deprecated in GTK 3, so its warnings are silenced from here to the matching end
// at the bottom.
G_GNUC_BEGIN_IGNORE_DEPRECATIONS

GtkTray::GtkTray(App& app, TrayBuilder builder) : app_(app), builder_(std::move(builder)) {}

GtkTray::~GtkTray() {
  // Null when create failed early or never ran. The handlers hold a raw pointer to this object, so
  // they are disconnected before the reference is dropped, in case something else keeps the icon
  // alive.
  if (icon_) {
    g_signal_handlers_disconnect_by_data(icon_, this);
    g_object_unref(icon_);
  }
  if (menu_) gtk_widget_destroy(menu_);
}

// A running tray host owns an X selection named after the screen, "_NET_SYSTEM_TRAY_S0" for screen
// 0. No owner, or a display that is not X11, means a status icon would have nowhere to appear.
bool GtkTray::tray_host_present() {
  GdkDisplay* display = gdk_display_get_default();
  if (!display || !GDK_IS_X11_DISPLAY(display)) return false;
  GdkScreen* screen = gdk_display_get_default_screen(display);
  std::string name =
      "_NET_SYSTEM_TRAY_S" + std::to_string(gdk_x11_screen_get_screen_number(screen));
  Atom selection = gdk_x11_get_xatom_by_name_for_display(display, name.c_str());
  return XGetSelectionOwner(GDK_DISPLAY_XDISPLAY(display), selection) != None;
}

GtkWidget* GtkTray::build_menu() {
  GtkWidget* menu = gtk_menu_new();
  for (const auto& entry : builder_.menu) {
    GtkWidget* item;
    if (entry.separator) {
      item = gtk_separator_menu_item_new();
    } else {
      item = gtk_menu_item_new_with_label(entry.text.c_str());
      if (!entry.accelerator.empty()) set_accelerator(item, entry.accelerator);
      gtk_widget_set_sensitive(item, entry.enabled);
      // The item owns this copy of the id and frees it with g_free when it is destroyed; on_item
      // reads it back. Separators get neither an id nor a handler.
      g_object_set_data_full(G_OBJECT(item), "lumora-menu-id", g_strdup(entry.id.c_str()), g_free);
      g_signal_connect(item, "activate", G_CALLBACK(&on_item), this);
    }
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
  }
  gtk_widget_show_all(menu);
  g_object_ref_sink(menu);
  return menu;
}

Status GtkTray::create() {
  // Built before the kind is chosen because either kind needs it: the status icon opens it on a
  // click, the indicator is given it up front.
  menu_ = build_menu();
  if (!tray_host_present()) return create_indicator();
  kind_ = Kind::StatusIcon;
  GdkPixbuf* pixbuf = builder_.icon ? pixbuf_of(*builder_.icon) : nullptr;
  // Without a usable image the status icon is still created, only empty, so the tray does not fail
  // over a bad icon.
  GtkStatusIcon* icon = pixbuf ? gtk_status_icon_new_from_pixbuf(pixbuf) : gtk_status_icon_new();
  if (pixbuf) g_object_unref(pixbuf);
  if (!icon) return Status::failure("the status icon could not be created");
  icon_ = G_OBJECT(icon);
  gtk_status_icon_set_title(icon, builder_.tooltip.c_str());
  gtk_status_icon_set_tooltip_text(icon, builder_.tooltip.c_str());
  g_signal_connect(icon, "button-press-event", G_CALLBACK(&on_button_press), this);
  g_signal_connect(icon, "button-release-event", G_CALLBACK(&on_button_release), this);
  g_signal_connect(icon, "popup-menu", G_CALLBACK(&on_popup_menu), this);
  gtk_status_icon_set_visible(icon, TRUE);
  return {};
}

// Used when no tray host was found. An image that cannot be written is only logged, and the
// indicator is then created with an empty icon name.
Status GtkTray::create_indicator() {
  kind_ = Kind::Indicator;
  // The indicator names its icon by file: the icon is written once to the cache folder.
  std::string icon_name;
  std::filesystem::path dir = app_.paths().cache_dir / "tray";
  if (GdkPixbuf* pixbuf = builder_.icon ? pixbuf_of(*builder_.icon) : nullptr) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    std::string file = (dir / (builder_.id + ".png")).string();
    GError* error = nullptr;
    // A folder error skips the save, so error stays null and the warning takes its text from ec; a
    // failed save fills error instead.
    if (!ec && gdk_pixbuf_save(pixbuf, file.c_str(), "png", &error, nullptr)) {
      // The name is the file's name without its extension: id "main" is saved as "main.png" and
      // looked up as "main" in the theme path set below.
      icon_name = builder_.id;
    } else {
      log::target("shell::tray")
          ->warn("the tray icon's image could not be written ({})",
                 error ? error->message : ec.message());
    }
    if (error) g_error_free(error);
    g_object_unref(pixbuf);
  }
  AppIndicator* indicator = app_indicator_new(builder_.id.c_str(), icon_name.c_str(),
                                              APP_INDICATOR_CATEGORY_APPLICATION_STATUS);
  if (!indicator) return Status::failure("the status notifier item could not be created");
  icon_ = G_OBJECT(indicator);
  if (!icon_name.empty()) app_indicator_set_icon_theme_path(indicator, dir.c_str());
  if (!icon_name.empty())
    app_indicator_set_icon_full(indicator, icon_name.c_str(), builder_.tooltip.c_str());
  app_indicator_set_title(indicator, builder_.tooltip.c_str());
  app_indicator_set_menu(indicator, GTK_MENU(menu_));
  app_indicator_set_status(indicator, APP_INDICATOR_STATUS_ACTIVE);
  return {};
}

// The builder's copy is updated too. An indicator has no tooltip here, so the text becomes its
// title.
Status GtkTray::set_tooltip(const std::string& text) {
  builder_.tooltip = text;
  if (kind_ == Kind::StatusIcon)
    gtk_status_icon_set_tooltip_text(GTK_STATUS_ICON(icon_), text.c_str());
  else
    app_indicator_set_title(APP_INDICATOR(icon_), text.c_str());
  return {};
}

// Hiding keeps the icon and its menu, so it can be shown again without another create; for an
// indicator, hidden is the passive status.
Status GtkTray::set_visible(bool visible) {
  if (kind_ == Kind::StatusIcon)
    gtk_status_icon_set_visible(GTK_STATUS_ICON(icon_), visible);
  else
    app_indicator_set_status(APP_INDICATOR(icon_),
                             visible ? APP_INDICATOR_STATUS_ACTIVE : APP_INDICATOR_STATUS_PASSIVE);
  return {};
}

void GtkTray::emit(const TrayIconEvent& event) {
  if (builder_.on_tray_event) builder_.on_tray_event(app_, event);
}

namespace {

// A double click is recognised by the GDK event type, so its release is reported as a plain Click.
// Buttons other than 1 and 3, side buttons included, count as Middle.
TrayIconEvent event_at(GtkStatusIcon* icon, GdkEventButton* button, TrayIconEvent::State state) {
  TrayIconEvent e;
  e.kind = button->type == GDK_2BUTTON_PRESS ? TrayIconEvent::Kind::DoubleClick
                                             : TrayIconEvent::Kind::Click;
  e.button = button->button == 1   ? TrayIconEvent::Button::Left
             : button->button == 3 ? TrayIconEvent::Button::Right
                                   : TrayIconEvent::Button::Middle;
  e.state = state;
  GdkRectangle area{};
  // When the icon's area is unknown, the pointer's position stands in for it, and width and height
  // keep their default values.
  if (gtk_status_icon_get_geometry(icon, nullptr, &area, nullptr)) {
    // GDK reports screen positions in logical points.
    e.x = area.x;
    e.y = area.y;
    e.width = area.width;
    e.height = area.height;
  } else {
    e.x = button->x_root;
    e.y = button->y_root;
  }
  return e;
}

}  // namespace

gboolean GtkTray::on_button_press(GtkStatusIcon* icon, GdkEventButton* button, gpointer self) {
  auto* t = static_cast<GtkTray*>(self);
  t->emit(event_at(icon, button, TrayIconEvent::State::Down));
  // On a double click GDK sends an extra GDK_2BUTTON_PRESS after the ordinary presses; testing the
  // type keeps that one from opening the menu again.
  if (button->button == 1 && button->type == GDK_BUTTON_PRESS &&
      t->builder_.show_menu_on_left_click)
    gtk_menu_popup_at_pointer(GTK_MENU(t->menu_), reinterpret_cast<GdkEvent*>(button));
  // Handled here, so GTK's own left-click activation does not run as well.
  return button->button == 1;
}

gboolean GtkTray::on_button_release(GtkStatusIcon* icon, GdkEventButton* button, gpointer self) {
  static_cast<GtkTray*>(self)->emit(event_at(icon, button, TrayIconEvent::State::Up));
  // Only the left button is consumed, as on press; other buttons go on to GTK, whose handling of a
  // right click leads to on_popup_menu.
  return button->button == 1;
}

void GtkTray::on_popup_menu(GtkStatusIcon*, guint, guint, gpointer self) {
  auto* t = static_cast<GtkTray*>(self);
  // This returns a copy that must be freed, or null when no event is being handled.
  GdkEvent* current = gtk_get_current_event();
  gtk_menu_popup_at_pointer(GTK_MENU(t->menu_), current);
  if (current) gdk_event_free(current);
}

void GtkTray::on_item(GtkMenuItem* item, gpointer self) {
  auto* t = static_cast<GtkTray*>(self);
  const char* id = static_cast<const char*>(g_object_get_data(G_OBJECT(item), "lumora-menu-id"));
  // The id and the app are passed on to the builder's callback; without a callback the activation
  // does nothing.
  if (id && t->builder_.on_menu) t->builder_.on_menu(t->app_, id);
}

G_GNUC_END_IGNORE_DEPRECATIONS

}  // namespace shell::gtk
