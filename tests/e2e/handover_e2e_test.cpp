// SPDX-License-Identifier: GPL-3.0-or-later
// The real program started twice on a real desktop: the second start hands
// its playlist to the first and ends.

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <csignal>

#include "support/file_bytes.h"
#include "support/media_fixtures.h"
#include "support/program_under_test.h"
#include "support/run_tool.h"

namespace {

bool waitForWindowOf(qint64 pid, const QString& title, int timeoutMs = 15000) {
  return waitUntil([&] { return !ProgramUnderTest::windowsOf(pid, title).isEmpty(); }, timeoutMs);
}

TEST(HandOverE2E, ASecondStartHandsItsPlaylistToTheRunningPlayer) {
  if (!ProgramUnderTest::desktopAvailable()) GTEST_SKIP() << "needs the test desktop (scripts/with-test-services)";
  ProgramUnderTest first;
  first.writeZeroSettingsFile();
  first.start();
  const qint64 pid = first.process().processId();
  ASSERT_TRUE(waitForWindowOf(pid, QStringLiteral("^Mirtel Quorin$")));
  ASSERT_TRUE(waitForWindowOf(pid, QStringLiteral("^Quorin - PlayList")));
  // The first start made the program the handler of ".qrl" files.
  EXPECT_TRUE(QFile::exists(first.path(QStringLiteral("data/applications/Mirtel_Quorin_File.desktop"))));

  ASSERT_NO_FATAL_FAILURE(writeFileBytes(first.path(QStringLiteral("lists/party.qrl")), "/music/a.mp3//A\r\n"));

  // Same user, same folders, a relative name from another folder.
  QProcess second;
  second.setProcessEnvironment(first.environment());
  second.setWorkingDirectory(first.path(QStringLiteral("lists")));
  second.setProcessChannelMode(QProcess::ForwardedChannels);
  second.start(QStringLiteral(QUORIN_BINARY), {QStringLiteral("party.qrl")});
  ASSERT_TRUE(second.waitForFinished(30000));
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.exitCode(), 0);

  EXPECT_TRUE(waitForWindowOf(pid, QStringLiteral("^Quorin - PlayList - party\\.qrl$"), 10000));
  EXPECT_EQ(first.process().state(), QProcess::Running);

  // As the close box does.
  toolOutput(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-c"),
                                        ProgramUnderTest::windowsOf(pid, QStringLiteral("^Mirtel Quorin$")).value(0)});
  EXPECT_TRUE(first.waitForExit(15000));
}

// A player that does not answer (stopped here) is not waited for without end:
// the second start says so in a message box and ends, and no second player runs.
TEST(HandOverE2E, AStoppedPlayerIsReportedAndNoSecondPlayerStarts) {
  if (!ProgramUnderTest::desktopAvailable()) GTEST_SKIP() << "needs the test desktop (scripts/with-test-services)";
  ProgramUnderTest first;
  first.writeZeroSettingsFile();
  first.start();
  const qint64 pid = first.process().processId();
  ASSERT_TRUE(waitForWindowOf(pid, QStringLiteral("^Quorin - PlayList")));
  ASSERT_EQ(::kill(pid_t(pid), SIGSTOP), 0);
  struct Resume {
    qint64 pid;
    ~Resume() { ::kill(pid_t(pid), SIGCONT); }
  } resume{pid};

  QProcess second;
  second.setProcessEnvironment(first.environment());
  second.setProcessChannelMode(QProcess::ForwardedChannels);
  second.start(QStringLiteral(QUORIN_BINARY), {first.path(QStringLiteral("list.qrl"))});
  ASSERT_TRUE(second.waitForStarted());
  const qint64 secondPid = second.processId();
  ASSERT_TRUE(waitForWindowOf(secondPid, QStringLiteral("^Mirtel Quorin$"), 30000)) << "no message came";
  EXPECT_EQ(ProgramUnderTest::windowsOf(secondPid, QStringLiteral(".")).size(), 1) << "only the message box, no player";
  EXPECT_EQ(second.state(), QProcess::Running);
  toolOutput(QStringLiteral("wmctrl"),
             {QStringLiteral("-i"), QStringLiteral("-c"),
              ProgramUnderTest::windowsOf(secondPid, QStringLiteral("^Mirtel Quorin$")).value(0)});
  ASSERT_TRUE(second.waitForFinished(15000)) << "the second start goes on after its message";
  EXPECT_EQ(second.exitCode(), 0);

  ::kill(pid_t(pid), SIGCONT);
  first.closeWindow(QStringLiteral("Mirtel Quorin"));
  EXPECT_TRUE(first.waitForExit(15000));
}

}  // namespace
