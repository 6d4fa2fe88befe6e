#include "shell/gtk/window_input.hpp"

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <gdk/gdkx.h>

#include <optional>

namespace korvane::shell {
namespace {

gboolean add_meta_for_super(GtkWidget* widget, GdkEventKey* event, gpointer) {
  auto state = static_cast<GdkModifierType>(event->state);
  // Whichever of Mod1..Mod5 carries Super on this keyboard becomes GDK_SUPER_MASK.
  gdk_keymap_add_virtual_modifiers(gdk_keymap_get_for_display(gtk_widget_get_display(widget)),
                                   &state);
  if (state & GDK_SUPER_MASK) event->state |= GDK_META_MASK;
  return FALSE;  // the view handles the event as usual
}

struct Activation {
  std::function<void()> activated;
  bool active = false;
  Window xid = 0;
  int input_extension = -1;  // the major opcode of XInput, whose focus events GTK reads
};

void set_active(Activation& activation, bool active) {
  const bool became_active = active && !activation.active;
  activation.active = active;
  if (became_active) activation.activated();
}

// A focus event of the top-level window itself, from the core protocol or
// from XInput 2 (both use the same numbers for modes and details).
struct FocusChange {
  bool in;
  Window window;
  int mode;
  int detail;
};

std::optional<FocusChange> focus_change(const XEvent& event, int input_extension) {
  if (event.type == FocusIn || event.type == FocusOut) {
    const XFocusChangeEvent& focus = event.xfocus;
    return FocusChange{event.type == FocusIn, focus.window, focus.mode, focus.detail};
  }
  const XGenericEventCookie& cookie = event.xcookie;
  if (event.type != GenericEvent || cookie.extension != input_extension || cookie.data == nullptr ||
      (cookie.evtype != XI_FocusIn && cookie.evtype != XI_FocusOut)) {
    return std::nullopt;
  }
  const auto& focus = *static_cast<const XIFocusInEvent*>(cookie.data);
  return FocusChange{cookie.evtype == XI_FocusIn, focus.event, focus.mode, focus.detail};
}

// Follows the X input focus of the top-level window. The grab modes mark the
// start and end of a keyboard grab, which leaves the input focus where it
// was; NotifyInferior moves the focus within the window, and the pointer
// details concern only the pointer-root focus mode.
GdkFilterReturn on_x_event(GdkXEvent* native, GdkEvent*, gpointer data) {
  auto& activation = *static_cast<Activation*>(data);
  const std::optional<FocusChange> focus =
      focus_change(*static_cast<const XEvent*>(native), activation.input_extension);
  if (!focus || focus->window != activation.xid) return GDK_FILTER_CONTINUE;
  switch (focus->mode) {
    case XINotifyGrab:
    case XINotifyUngrab:
    case XINotifyPassiveGrab:
    case XINotifyPassiveUngrab:
      return GDK_FILTER_CONTINUE;
    default:
      break;
  }
  switch (focus->detail) {
    case NotifyAncestor:
    case NotifyVirtual:
    case NotifyNonlinear:
    case NotifyNonlinearVirtual:
      set_active(activation, focus->in);
      break;
    default:
      break;
  }
  return GDK_FILTER_CONTINUE;
}

void on_realize(GtkWidget* widget, gpointer data) {
  auto& activation = *static_cast<Activation*>(data);
  GdkWindow* window = gtk_widget_get_window(widget);
  activation.xid = gdk_x11_window_get_xid(window);
  int event_base = 0;
  int error_base = 0;
  if (!XQueryExtension(gdk_x11_display_get_xdisplay(gdk_window_get_display(window)),
                       "XInputExtension", &activation.input_extension, &event_base, &error_base)) {
    activation.input_extension = -1;
  }
  gdk_window_add_filter(window, on_x_event, &activation);
}

void on_unrealize(GtkWidget* widget, gpointer data) {
  gdk_window_remove_filter(gtk_widget_get_window(widget), on_x_event, data);
  static_cast<Activation*>(data)->active = false;
}

// Other displays than X11 have no keyboard grabs of this kind; GTK's own
// "is-active" follows the focus there.
void on_is_active(GObject* window, GParamSpec*, gpointer data) {
  set_active(*static_cast<Activation*>(data), gtk_window_is_active(GTK_WINDOW(window)));
}

}  // namespace

void report_super_as_meta(GtkWidget* view) {
  g_signal_connect(view, "key-press-event", G_CALLBACK(add_meta_for_super), nullptr);
  g_signal_connect(view, "key-release-event", G_CALLBACK(add_meta_for_super), nullptr);
}

void watch_activation(GtkWindow* window, std::function<void()> activated) {
  auto* activation = new Activation{std::move(activated)};
  g_object_set_data_full(G_OBJECT(window), "korvane-activation", activation,
                         [](gpointer data) { delete static_cast<Activation*>(data); });
  if (!GDK_IS_X11_DISPLAY(gtk_widget_get_display(GTK_WIDGET(window)))) {
    g_signal_connect(window, "notify::is-active", G_CALLBACK(on_is_active), activation);
    return;
  }
  g_signal_connect(window, "realize", G_CALLBACK(on_realize), activation);
  g_signal_connect(window, "unrealize", G_CALLBACK(on_unrealize), activation);
  if (gtk_widget_get_realized(GTK_WIDGET(window))) on_realize(GTK_WIDGET(window), activation);
}

}  // namespace korvane::shell
