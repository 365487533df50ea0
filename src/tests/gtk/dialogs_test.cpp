// The native dialogs on a real display, run by the end-to-end tests under
// their X server: a dialog is let go only once the signal that answered it
// has run through, never from inside it.
#include <gtest/gtest.h>

#include "gtk_shell.h"

namespace brindlet::gtk {
namespace {

void runPending() {
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
}

// The file chooser window the open dialog shows (no portal runs here, so it
// is the toolkit's own).
GtkDialog* shownFileChooser() {
  GtkDialog* found = nullptr;
  GList* windows = gtk_window_list_toplevels();
  for (GList* w = windows; w; w = w->next)
    if (GTK_IS_FILE_CHOOSER_DIALOG(w->data) && gtk_widget_get_visible(GTK_WIDGET(w->data)))
      found = GTK_DIALOG(w->data);
  g_list_free(windows);
  return found;
}

TEST(GtkDialogs, AFileDialogIsDestroyedOnlyOnceItsResponseHasRunThrough) {
  for (gint response : {GTK_RESPONSE_CANCEL, GTK_RESPONSE_DELETE_EVENT}) {
    GtkShell shell;
    int answers = 0;
    shell.showFileDialog(FileDialogRequest{FileDialogRequest::Mode::open, "Brindlet", {"brindlet"}, "", ""},
                         [&](std::optional<std::string>) { ++answers; });
    runPending();
    GtkDialog* dialog = shownFileChooser();
    ASSERT_NE(dialog, nullptr);
    bool destroyed = false;
    g_signal_connect(dialog, "destroy",
                     G_CALLBACK(+[](GtkWidget*, gpointer flag) { *static_cast<bool*>(flag) = true; }),
                     &destroyed);
    // As its button or its Return key answers it: the rest of the key's or
    // the click's handling still runs on the window after the response.
    gtk_dialog_response(dialog, response);
    EXPECT_EQ(answers, 1);
    EXPECT_FALSE(destroyed) << "destroyed inside its own response signal";
    runPending();
    EXPECT_TRUE(destroyed) << "never let go";
    EXPECT_EQ(shownFileChooser(), nullptr);
  }
}

}  // namespace
}  // namespace brindlet::gtk
