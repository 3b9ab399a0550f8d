// The real program started twice on a real desktop: the second start hands
// its playlist to the first and ends without a window of its own.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>

#include "support/program_under_test.h"

namespace {

TEST(HandOverE2E, ASecondStartHandsItsPlaylistToTheRunningPlayer) {
  if (!ProgramUnderTest::desktopAvailable()) GTEST_SKIP() << "needs the test desktop (scripts/with-test-services)";
  ProgramUnderTest first;
  first.writeZeroSettingsFile();
  first.start();
  ASSERT_TRUE(first.waitForWindow(QStringLiteral("Mirtel Quorin"), 15000));
  ASSERT_TRUE(first.waitForWindow(QStringLiteral("Quorin - PlayList"), 15000));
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

  EXPECT_TRUE(first.waitForWindow(QStringLiteral("Quorin - PlayList - party.qrl"), 10000));
  EXPECT_EQ(first.windowsTitled(QStringLiteral("Mirtel Quorin")).size(), 1);
  EXPECT_EQ(first.process().state(), QProcess::Running);

  first.closeWindow(QStringLiteral("Mirtel Quorin"));
  EXPECT_TRUE(first.waitForExit(15000));
}

}  // namespace
