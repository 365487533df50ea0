/*
 * Checks which closes and exits are held back while work is unsaved, and what the host does with
 * that decision. The guards are first tried as plain functions of an event and the dirty flag;
 * then their decisions go through applyGuard on a fake host, whose platform records the events
 * sent.
 */
#include "guards.h"

#include <gtest/gtest.h>

#include "fake_platform.h"

namespace brindlet {
namespace {

TEST(Guards, DecideFromTheEventAndTheFlag) {
  struct Case {
    bool dirty;
    WindowEvent event;
    GuardDecision expected;
  };
  const GuardDecision goAhead{}, stop{true, true};
  const Case windowCases[] = {
      {false, WindowEvent::closeRequested, goAhead},
      {true, WindowEvent::closeRequested, stop},
      {true, WindowEvent::other, goAhead},
      {false, WindowEvent::other, goAhead},
  };
  for (const Case& c : windowCases) {
    Dirty dirty;
    dirty.set(c.dirty);
    EXPECT_EQ(guard_window_close(c.event, dirty), c.expected);
  }
  struct ExitCase {
    bool dirty;
    std::optional<int> code;
    GuardDecision expected;
  };
  // A missing code and a code of 0 differ: with the flag set, the first is stopped and the second
  // goes ahead.
  const ExitCase exitCases[] = {
      {false, std::nullopt, goAhead},
      {true, std::nullopt, stop},
      {true, 0, goAhead},
      {false, 0, goAhead},
  };
  for (const ExitCase& c : exitCases) {
    Dirty dirty;
    dirty.set(c.dirty);
    EXPECT_EQ(guard_app_exit(ExitRequest{c.code}, dirty), c.expected);
  }
}

TEST(Guards, EveryStoppedCloseSendsOneEvent) {
  testing::FakeHost host;
  host.dirty.set(true);
  EXPECT_TRUE(applyGuard(host.ctx, guard_window_close(WindowEvent::closeRequested, host.dirty)));
  EXPECT_TRUE(applyGuard(host.ctx, guard_window_close(WindowEvent::closeRequested, host.dirty)));
  EXPECT_EQ(host.platform.events, (std::vector<std::string>{"close-requested", "close-requested"}));
  // After this the same close goes through and sends no third event.
  host.call("force_quit");
  EXPECT_FALSE(applyGuard(host.ctx, guard_window_close(WindowEvent::closeRequested, host.dirty)));
  EXPECT_EQ(host.platform.events.size(), 2u);
}

}  // namespace
}  // namespace brindlet
