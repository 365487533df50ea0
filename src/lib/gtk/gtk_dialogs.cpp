// The native dialogs, answered from their response signal: the event loop
// goes on serving the page while one is open. None has an owner window.
#include "file_filter.h"
#include "gtk_shell.h"

namespace brindlet::gtk {
namespace {

struct FilePending {
  std::function<void(std::optional<std::string>)> done;
};

gboolean releaseDialog(gpointer dialog) {
  g_object_unref(dialog);
  return G_SOURCE_REMOVE;
}

void onFileResponse(GtkNativeDialog* dialog, gint response, gpointer data) {
  auto* pending = static_cast<FilePending*>(data);
  std::optional<std::string> path;
  if (response == GTK_RESPONSE_ACCEPT) {
    if (gchar* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))) {
      path = name;
      g_free(name);
    }
  }
  auto done = std::move(pending->done);
  delete pending;
  // The dialog is let go once its response has been handled through: the
  // last reference destroys the file chooser window, which is still inside
  // its own response signal here (the button's click, the key that pressed
  // it); destroyed now, the rest of that signal ran on freed widgets and
  // could take the program down.
  g_idle_add(releaseDialog, dialog);
  done(std::move(path));
}

struct MessagePending {
  std::function<void(bool)> done;
};

constexpr gint confirmResponse = 1;

void onMessageResponse(GtkDialog* dialog, gint response, gpointer data) {
  auto* pending = static_cast<MessagePending*>(data);
  auto done = std::move(pending->done);
  delete pending;
  gtk_widget_destroy(GTK_WIDGET(dialog));
  done(response == confirmResponse);
}

// A button label with its first letter as the button's key (Alt and the
// letter); the label's own underscores stay underscores.
std::string mnemonic(const std::string& label) {
  std::string out = "_";
  for (char c : label) {
    if (c == '_') out += '_';
    out += c;
  }
  return out;
}

}  // namespace

void GtkShell::showFileDialog(FileDialogRequest request,
                              std::function<void(std::optional<std::string>)> done) {
  bool save = request.mode == FileDialogRequest::Mode::save;
  GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
      request.title.c_str(), nullptr, save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN,
      nullptr, nullptr);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), FALSE);
  gtk_file_chooser_set_select_multiple(chooser, FALSE);
  gtk_file_chooser_set_local_only(chooser, TRUE);

  GtkFileFilter* filter = gtk_file_filter_new();
  gtk_file_filter_set_name(filter, request.filterName.c_str());
  for (const std::string& extension : request.extensions)
    gtk_file_filter_add_pattern(filter, caseInsensitivePattern(extension).c_str());
  gtk_file_chooser_add_filter(chooser, filter);

  if (save) {
    // Asks before replacing a file, as the system dialogs elsewhere do.
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    if (!request.suggestedName.empty())
      gtk_file_chooser_set_current_name(chooser, request.suggestedName.c_str());
  }
  g_signal_connect(dialog, "response", G_CALLBACK(onFileResponse), new FilePending{std::move(done)});
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

void GtkShell::showMessageDialog(MessageDialogRequest request, std::function<void(bool)> done) {
  GtkWidget* dialog = gtk_message_dialog_new(nullptr, GtkDialogFlags(0), GTK_MESSAGE_WARNING,
                                             GTK_BUTTONS_NONE, "%s", request.message.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), request.title.c_str());
  gtk_dialog_add_button(GTK_DIALOG(dialog), mnemonic(request.confirmLabel).c_str(), confirmResponse);
  GtkWidget* cancel =
      gtk_dialog_add_button(GTK_DIALOG(dialog), mnemonic(request.cancelLabel).c_str(), GTK_RESPONSE_CANCEL);
  // Return and Esc keep the work: Cancel is the default and has the focus, so
  // confirming takes a click or a key of its own.
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
  gtk_widget_grab_focus(cancel);
  g_signal_connect(dialog, "response", G_CALLBACK(onMessageResponse), new MessagePending{std::move(done)});
  gtk_widget_show(dialog);
}

}  // namespace brindlet::gtk
