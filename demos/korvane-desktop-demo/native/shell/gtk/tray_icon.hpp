#pragma once

// The notification-area icon with its menu (GtkStatusIcon: it reports left,
// right and double clicks, which an indicator would not).

#include <gtk/gtk.h>

#include <functional>

#include "shell/core/app_context.hpp"
#include "shell/core/builder.hpp"

namespace korvane::shell {

class TrayIcon {
 public:
  using EventHandler = std::function<void(const TrayEvent& event)>;

  TrayIcon(const RgbaImage& image, const TrayMenu& menu, EventHandler on_event);
  ~TrayIcon();
  TrayIcon(const TrayIcon&) = delete;
  TrayIcon& operator=(const TrayIcon&) = delete;

 private:
  TrayClickPlace place() const;
  static void on_activate(GtkStatusIcon*, gpointer self);
  static void on_popup(GtkStatusIcon*, guint button, guint time, gpointer self);
  static gboolean on_button_press(GtkStatusIcon*, GdkEventButton* event, gpointer self);
  static void on_item(GtkMenuItem* item, gpointer self);

  GtkStatusIcon* icon_ = nullptr;
  GtkWidget* menu_ = nullptr;
  EventHandler on_event_;
};

}  // namespace korvane::shell
