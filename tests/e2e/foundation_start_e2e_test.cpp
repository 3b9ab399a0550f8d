// The real program starts under X with its two windows and ends when the
// main window is closed.

#include <gtest/gtest.h>

#include "support/program_under_test.h"

namespace {

TEST(ProgramStartE2E, ShowsTheTransportAndPlaylistWindowsAndEndsOnClose) {
  if (!ProgramUnderTest::desktopAvailable()) GTEST_SKIP() << "needs the test desktop (scripts/with-test-services)";
  ProgramUnderTest program;
  program.writeZeroSettingsFile();
  program.start();
  ASSERT_TRUE(program.waitForWindow(QStringLiteral("Mirtel Quorin"), 15000));
  ASSERT_TRUE(program.waitForWindow(QStringLiteral("Quorin - PlayList"), 15000));

  // The playlist window's close box only hides it; the program goes on.
  program.closeWindow(QStringLiteral("Quorin - PlayList"));
  EXPECT_TRUE(program.waitForNoWindow(QStringLiteral("Quorin - PlayList"), 10000));
  EXPECT_EQ(program.process().state(), QProcess::Running);

  program.closeWindow(QStringLiteral("Mirtel Quorin"));
  ASSERT_TRUE(program.waitForExit(15000));
  EXPECT_EQ(program.process().exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.process().exitCode(), 0);
}

}  // namespace
