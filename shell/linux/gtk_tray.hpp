#pragma once
// Internal to the GTK back end: nothing outside shell/linux includes this.
#include <gtk/gtk.h>

#include "../app.hpp"

namespace shell::gtk {

/// The tray icon: a GtkStatusIcon where a system tray host runs (which also reports clicks),
/// else a StatusNotifier item through libayatana-appindicator, whose host opens the menu itself.
class GtkTray : public TrayIcon {
 public:
  enum class Kind { StatusIcon, Indicator };

  GtkTray(App& app, TrayBuilder builder);
  ~GtkTray() override;

  /// Builds the icon and its menu; main thread only.
  Status create();

  const std::string& id() const override { return builder_.id; }
  Status set_tooltip(const std::string& text) override;
  Status set_visible(bool visible) override;
  Kind kind() const { return kind_; }

  /// True when an X client owns the system-tray selection of the default screen.
  static bool tray_host_present();

 private:
  GtkWidget* build_menu();
  Status create_indicator();
  void emit(const TrayIconEvent& event);
  static gboolean on_button_press(GtkStatusIcon*, GdkEventButton*, gpointer self);
  static gboolean on_button_release(GtkStatusIcon*, GdkEventButton*, gpointer self);
  static void on_popup_menu(GtkStatusIcon*, guint button, guint time, gpointer self);
  static void on_item(GtkMenuItem*, gpointer self);

  App& app_;
  TrayBuilder builder_;
  Kind kind_ = Kind::StatusIcon;
  GtkWidget* menu_ = nullptr;
  GObject* icon_ = nullptr;  // the GtkStatusIcon or the AppIndicator
};

}  // namespace shell::gtk
