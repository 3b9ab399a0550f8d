// The real program started twice on a real desktop: the second start hands
// its playlist to the first and ends.

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <csignal>

#include "support/program_under_test.h"

namespace {

// Visible windows of one process whose title matches (other tests may run
// beside this one on the same display).
QStringList windowsOf(qint64 pid, const QString& title) {
  return ProgramUnderTest::run(QStringLiteral("xdotool"),
                               {QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"),
                                QStringLiteral("--pid"), QString::number(pid), QStringLiteral("--name"), title})
      .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

bool waitForWindowOf(qint64 pid, const QString& title, int timeoutMs = 15000) {
  QDeadlineTimer deadline(timeoutMs);
  do {
    if (!windowsOf(pid, title).isEmpty()) return true;
  } while (!deadline.hasExpired());
  return false;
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

  QDir().mkpath(first.path(QStringLiteral("lists")));
  QFile list(first.path(QStringLiteral("lists/party.qrl")));
  ASSERT_TRUE(list.open(QIODevice::WriteOnly));
  list.write("/music/a.mp3//A\r\n");
  list.close();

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
  ProgramUnderTest::run(QStringLiteral("wmctrl"),
                        {QStringLiteral("-i"), QStringLiteral("-c"), windowsOf(pid, QStringLiteral("^Mirtel Quorin$")).value(0)});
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
  EXPECT_EQ(windowsOf(secondPid, QStringLiteral(".")).size(), 1) << "only the message box, no player";
  EXPECT_EQ(second.state(), QProcess::Running);
  ProgramUnderTest::run(QStringLiteral("wmctrl"),
                        {QStringLiteral("-i"), QStringLiteral("-c"), windowsOf(secondPid, QStringLiteral("^Mirtel Quorin$")).value(0)});
  ASSERT_TRUE(second.waitForFinished(15000)) << "the second start goes on after its message";
  EXPECT_EQ(second.exitCode(), 0);

  ::kill(pid_t(pid), SIGCONT);
  first.closeWindow(QStringLiteral("Mirtel Quorin"));
  EXPECT_TRUE(first.waitForExit(15000));
}

}  // namespace
