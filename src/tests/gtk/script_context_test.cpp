// The script context in which host calls are answered: the web view's while
// it keeps one, and never kept alive beside the next one it makes.
#include <gtest/gtest.h>

#include "gtk_shell.h"

namespace brindlet::gtk {
namespace {

// Sets the flag when the object goes.
void watchEnd(JSCContext* context, bool& gone) {
  g_object_weak_ref(
      G_OBJECT(context), [](gpointer flag, GObject*) { *static_cast<bool*>(flag) = true; }, &gone);
}

TEST(ScriptContext, AnswersAreMadeInTheWebViewsContextWhichTheShellNeverKeeps) {
  GtkShell shell;
  JSCContext* webViews = jsc_context_new();
  bool webViewsGone = false;
  watchEnd(webViews, webViewsGone);
  shell.watchScriptContext(webViews);
  JSCContext* answer = shell.answerContext();
  EXPECT_EQ(answer, webViews);
  g_object_unref(answer);

  // The web view lets it go while a dialog waits: it goes.
  g_object_unref(webViews);
  EXPECT_TRUE(webViewsGone) << "kept alive by the shell";

  // The dialog's answer gets a context of its own, which goes with it.
  JSCContext* late = shell.answerContext();
  ASSERT_NE(late, nullptr);
  bool lateGone = false;
  watchEnd(late, lateGone);
  JSCValue* value = jsc_value_new_string(late, "answer");
  g_object_unref(value);
  g_object_unref(late);
  EXPECT_TRUE(lateGone) << "kept beside the next context of the web view";

  // The web view's next context is watched in its turn.
  JSCContext* next = jsc_context_new();
  shell.watchScriptContext(next);
  answer = shell.answerContext();
  EXPECT_EQ(answer, next);
  g_object_unref(answer);
  g_object_unref(next);
}

}  // namespace
}  // namespace brindlet::gtk
