// SPDX-License-Identifier: GPL-3.0-or-later
// The buttons' hints, their only labels, show over the transport window while
// the playlist window is the active one.

#include <gtest/gtest.h>

#include <QDeadlineTimer>

#include "support/file_bytes.h"
#include "support/program_under_test.h"
#include "support/run_tool.h"

namespace {

// Looks for a hint window over one window of the program while another one is active. The helper
// asks xdotool for the visible windows of the program's process and xprop for the type of each, so
// a hint is known by its type, not by its text or place. The test activates the playlist, moves
// the pointer over the transport window and polls the helper until a hint shows or the time runs
// out. The active window is compared before and after, since a hint over a window that had become
// active would prove nothing.
bool tooltipShown(const ProgramUnderTest& program) {
  const QString pid = QString::number(const_cast<ProgramUnderTest&>(program).process().processId());
  // Skipping empty parts makes a search without results an empty list, not one blank window id
  // handed to xprop.
  const QStringList windows = toolOutput(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                                     QStringLiteral("--pid"), pid})
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  for (const QString& window : windows)
    if (toolOutput(QStringLiteral("xprop"), {QStringLiteral("-id"), window, QStringLiteral("_NET_WM_WINDOW_TYPE")})
            .contains(QLatin1String("_NET_WM_WINDOW_TYPE_TOOLTIP")))
      return true;
  return false;
}

TEST(TooltipsE2E, TheTransportButtonsHintsShowWhileThePlaylistWindowIsActive) {
  if (!ProgramUnderTest::desktopAvailable()) GTEST_SKIP() << "needs the test desktop (scripts/with-test-services)";
  // Activating a window and asking for the active one both go through the window manager, so it
  // must be running first.
  ASSERT_TRUE(ProgramUnderTest::waitForWindowManager(30000));
  ProgramUnderTest program;
  const QString list = program.path(QStringLiteral("hints.qrl"));
  writeFileBytes(list, "/m/a.mp3//A\r\n");
  program.start({list});
  ASSERT_TRUE(program.waitForWindow(QStringLiteral("Quorin - PlayList - hints.qrl"), 15000));
  ASSERT_TRUE(program.waitForWindow(QStringLiteral("Mirtel Quorin"), 15000));
  const QString playlist = program.windowsTitled(QStringLiteral("Quorin - PlayList - hints.qrl")).value(0);
  const QString main = program.windowsTitled(QStringLiteral("Mirtel Quorin")).value(0);

  toolOutput(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), playlist});
  ASSERT_EQ(toolOutput(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")}).trimmed(), playlist);
  // With no hint up before the pointer moves, one found later can be put down to the move.
  EXPECT_FALSE(tooltipShown(program));

  // Over the play button, without a click; the hint comes once the pointer rests.
  for (const char* x : {"9", "11"})
    toolOutput(QStringLiteral("xdotool"),
               {QStringLiteral("mousemove"), QStringLiteral("--window"), main, QString::fromLatin1(x), QStringLiteral("11")});
  // The loop needs no pause of its own, as each check runs external tools and waits for their
  // output.
  QDeadlineTimer deadline(15000);
  bool shown = false;
  while (!shown && !deadline.hasExpired()) shown = tooltipShown(program);
  EXPECT_TRUE(shown) << "no hint over the inactive window";
  EXPECT_EQ(toolOutput(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")}).trimmed(), playlist)
      << "the playlist window stays the active one";
  program.kill();
}

}  // namespace
