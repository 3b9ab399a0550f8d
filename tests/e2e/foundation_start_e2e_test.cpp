// SPDX-License-Identifier: GPL-3.0-or-later
// The real program starts under X with its two windows and ends when the
// main window is closed.

#include <gtest/gtest.h>

#include <QDir>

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

// They answer without a display or a running player, and start nothing: no
// window, no settings folder, no instance to hand "--help" to.
TEST(ProgramStartE2E, HelpAndVersionPrintAndEnd) {
  struct Case {
    const char* argument;
    const char* expected;
  };
  for (const Case& c : {Case{"--help", "Usage: quorin [OPTION]... [--] [PLAYLIST.qrl | MEDIA-FILE]\n"},
                        Case{"-h", "Usage: quorin [OPTION]... [--] [PLAYLIST.qrl | MEDIA-FILE]\n"},
                        Case{"--version", "quorin (Mirtel Quorin) 1.49\nLicense GPL-3.0-or-later: "}}) {
    SCOPED_TRACE(c.argument);
    ProgramUnderTest program;
    program.environment().remove(QStringLiteral("DISPLAY"));
    program.environment().remove(QStringLiteral("WAYLAND_DISPLAY"));
    program.start({QString::fromLatin1(c.argument)});
    ASSERT_TRUE(program.waitForExit(15000));
    EXPECT_EQ(program.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.process().exitCode(), 0);
    const QString out = QString::fromUtf8(program.process().readAllStandardOutput());
    EXPECT_TRUE(out.startsWith(QString::fromLatin1(c.expected))) << out.toStdString();
    EXPECT_FALSE(QDir(program.settingsFolder()).exists());
  }
}

}  // namespace
