// The host's tests that need the toolkit on a display; the end-to-end tests
// run them under their X server.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdio>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "no display: DISPLAY must name an X server\n");
    return 1;
  }
  return RUN_ALL_TESTS();
}
