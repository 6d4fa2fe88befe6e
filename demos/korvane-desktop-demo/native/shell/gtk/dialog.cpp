/*
 * Shows a GTK file or folder chooser without a nested loop and reports the outcome through a
 * callback. open_chooser moves the callback onto the heap and passes it as the data of the
 * response handler. on_response reads the chosen path, destroys the dialog, calls the callback
 * once and frees it.
 */
#include "shell/gtk/dialog.hpp"

namespace korvane::shell {
namespace {

using Done = std::function<void(std::optional<std::string>)>;

// Any response other than accept leaves chosen empty, and so does closing the window, which GTK
// reports as GTK_RESPONSE_DELETE_EVENT.
void on_response(GtkDialog* dialog, gint response, gpointer data) {
  auto* done = static_cast<Done*>(data);
  std::optional<std::string> chosen;
  if (response == GTK_RESPONSE_ACCEPT) {
    if (char* path = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))) {
      chosen = path;
      g_free(path);
    }
  }
  gtk_widget_destroy(GTK_WIDGET(dialog));
  (*done)(std::move(chosen));
  delete done;
}

}  // namespace

void open_chooser(GtkWindow* parent, const ChooserOptions& options, Done done) {
  const GtkFileChooserAction action =
      options.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN;
  GtkWidget* dialog =
      gtk_file_chooser_dialog_new(options.title.c_str(), parent, action, "_Cancel",
                                  GTK_RESPONSE_CANCEL, "_Open", GTK_RESPONSE_ACCEPT, nullptr);
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  // Enter in the chooser (also after typing a path) means "Open".
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  if (!options.default_path.empty()) {
    gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(dialog), options.default_path.c_str());
  }
  g_signal_connect(dialog, "response", G_CALLBACK(on_response), new Done(std::move(done)));
  gtk_widget_show(dialog);
}

}  // namespace korvane::shell
