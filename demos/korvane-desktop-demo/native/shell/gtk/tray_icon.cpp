/*
 * Builds a GtkStatusIcon and a popup menu of labelled items from an RGBA image, and turns the
 * icon's signals into TrayEvent values for one handler. The icon and the menu are owned references
 * released in the destructor. Every signal carries this object as its data, and each menu item
 * keeps its id as object data for on_item to read back.
 */
#include "shell/gtk/tray_icon.hpp"

// GtkStatusIcon is deprecated in GTK 3 but is the one tray API that reports
// clicks; the deprecation warnings are silenced for this file only.
G_GNUC_BEGIN_IGNORE_DEPRECATIONS

namespace korvane::shell {
namespace {

constexpr const char* ITEM_ID = "korvane-item-id";

}  // namespace

TrayIcon::TrayIcon(const RgbaImage& image, const TrayMenu& menu, EventHandler on_event)
    : on_event_(std::move(on_event)) {
  // Reads the image as 8-bit RGBA with alpha, in rows of width*4 bytes; an image 32 pixels wide
  // gives rows of 128 bytes.
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_data(
      image.rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(image.width),
      static_cast<int>(image.height), static_cast<int>(image.width * 4), nullptr, nullptr);
  icon_ = gtk_status_icon_new_from_pixbuf(pixbuf);
  g_object_unref(pixbuf);
  gtk_status_icon_set_title(icon_, "Korvane Search Demo");
  gtk_status_icon_set_tooltip_text(icon_, "Korvane Search Demo");

  menu_ = gtk_menu_new();
  // Sinks the floating reference so the menu stays alive between popups; the unref in the
  // destructor pairs with it.
  g_object_ref_sink(menu_);
  for (const MenuItem& item : menu.items) {
    GtkWidget* widget = gtk_menu_item_new_with_label(item.caption.c_str());
    // The copied id is freed with g_free when the widget goes away.
    g_object_set_data_full(G_OBJECT(widget), ITEM_ID, g_strdup(item.id.c_str()), g_free);
    g_signal_connect(widget, "activate", G_CALLBACK(on_item), this);
    gtk_menu_shell_append(GTK_MENU_SHELL(menu_), widget);
  }
  gtk_widget_show_all(menu_);

  g_signal_connect(icon_, "activate", G_CALLBACK(on_activate), this);
  g_signal_connect(icon_, "popup-menu", G_CALLBACK(on_popup), this);
  g_signal_connect(icon_, "button-press-event", G_CALLBACK(on_button_press), this);
  gtk_status_icon_set_visible(icon_, TRUE);
}

TrayIcon::~TrayIcon() {
  // Disconnecting first stops signals from reaching this object while it is being torn down.
  g_signal_handlers_disconnect_by_data(icon_, this);
  gtk_status_icon_set_visible(icon_, FALSE);
  g_object_unref(icon_);
  gtk_widget_destroy(menu_);
  g_object_unref(menu_);
}

TrayClickPlace TrayIcon::place() const {
  TrayClickPlace place;
  GdkRectangle area;
  // When the geometry is unknown, the place keeps its default values.
  if (gtk_status_icon_get_geometry(icon_, nullptr, &area, nullptr)) {
    place = {static_cast<double>(area.x), static_cast<double>(area.y),
             static_cast<double>(area.width), static_cast<double>(area.height)};
  }
  return place;
}

void TrayIcon::on_activate(GtkStatusIcon*, gpointer self) {
  auto& tray = *static_cast<TrayIcon*>(self);
  tray.on_event_(TrayLeftClick{tray.place()});
}

void TrayIcon::on_popup(GtkStatusIcon* icon, guint button, guint time, gpointer self) {
  auto& tray = *static_cast<TrayIcon*>(self);
  tray.on_event_(TrayRightClick{tray.place()});
  gtk_menu_popup(GTK_MENU(tray.menu_), nullptr, nullptr, gtk_status_icon_position_menu, icon,
                 button, time);
}

gboolean TrayIcon::on_button_press(GtkStatusIcon*, GdkEventButton* event, gpointer self) {
  auto& tray = *static_cast<TrayIcon*>(self);
  // Only a left double click is consumed here; every other press returns FALSE so GTK goes on
  // handling it.
  if (event->type == GDK_2BUTTON_PRESS && event->button == 1) {
    tray.on_event_(TrayDoubleClick{tray.place()});
    return TRUE;
  }
  return FALSE;
}

void TrayIcon::on_item(GtkMenuItem* item, gpointer self) {
  auto& tray = *static_cast<TrayIcon*>(self);
  const char* id = static_cast<const char*>(g_object_get_data(G_OBJECT(item), ITEM_ID));
  // An item with no stored id reports an empty id.
  tray.on_event_(TrayMenuItemClick{id != nullptr ? id : ""});
}

}  // namespace korvane::shell

G_GNUC_END_IGNORE_DEPRECATIONS
