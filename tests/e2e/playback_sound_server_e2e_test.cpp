// SPDX-License-Identifier: GPL-3.0-or-later
// The player against a sound server of the test's own that restarts and
// hangs: the list stays where it is, what is left of the entry is heard once
// the server is back, and the window answers (an MPRIS read, served by the
// GUI thread) while the server is stopped.

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "support/file_bytes.h"
#include "support/main_window_buttons.h"
#include "support/media_fixtures.h"
#include "support/own_sound_server.h"
#include "support/program_under_test.h"
#include "support/run_tool.h"
#include "support/sink_recording.h"
#include "support/watchdog.h"

namespace {

constexpr int kWaitMs = 20000;

// An MPRIS property of the player, read through the session bus: empty
// when the player did not answer within answerMs.
QString playerProperty(const char* name, int answerMs) {
  const ToolResult r = runTool(
      QStringLiteral("dbus-send"),
      {QStringLiteral("--session"), QStringLiteral("--print-reply"), QStringLiteral("--reply-timeout=%1").arg(answerMs),
       QStringLiteral("--dest=org.mpris.MediaPlayer2.quorin"), QStringLiteral("/org/mpris/MediaPlayer2"),
       QStringLiteral("org.freedesktop.DBus.Properties.Get"), QStringLiteral("string:org.mpris.MediaPlayer2.Player"),
       QStringLiteral("string:") + QLatin1String(name)},
      answerMs + 5000);
  if (r.exitCode != 0) return {};
  const auto m = QRegularExpression(QStringLiteral("variant\\s+\\S+\\s+\"?([^\"\\s]+)")).match(r.out);
  return m.hasMatch() ? m.captured(1) : QString();
}

// The names of the streams on the server's sinks.
QStringList streamsOn(const OwnSoundServer& server) {
  const QString out = server.pactl({QStringLiteral("list"), QStringLiteral("sink-inputs")});
  QStringList names;
  static const QRegularExpression name(QStringLiteral("media\\.name = \"([^\"]*)\""));
  for (auto it = name.globalMatch(out); it.hasNext();) names << it.next().captured(1);
  return names;
}

}  // namespace

TEST(PlaybackSoundE2E, ARestartedOrStoppedSoundServerNeitherMovesTheListNorHoldsTheWindow) {
  if (!ProgramUnderTest::desktopAndSoundAvailable())
    GTEST_SKIP() << "needs the test desktop and sound (scripts/with-test-services)";
  const QString first = MediaFixtures::tone(40.0, 440, QStringLiteral("wav"));
  const QString second = MediaFixtures::tone(40.0, 660, QStringLiteral("flac"));
  ASSERT_FALSE(first.isEmpty() || second.isEmpty()) << "sox could not make the tones";
  const QString firstStream = QFileInfo(first).fileName();
  OwnSoundServer server;
  ASSERT_TRUE(server.start()) << "the test's own sound server did not start";
  OwnSoundServer::Use use(server);  // the recordings and pactl

  ProgramUnderTest program;
  const QString list = program.path(QStringLiteral("outage.qrl"));
  ASSERT_NO_FATAL_FAILURE(
      writeFileBytes(list, QFile::encodeName(first) + "//first\r\n" + QFile::encodeName(second) + "//second\r\n"));
  program.environment().insert(QStringLiteral("PULSE_SERVER"), QString::fromUtf8(server.address()));
  program.environment().insert(QStringLiteral("PIPEWIRE_RUNTIME_DIR"), server.folder());
  program.environment().insert(QStringLiteral("PULSE_SINK"), QStringLiteral("quorin_test"));
  program.start({list});
  ASSERT_TRUE(program.waitForWindow(QStringLiteral("Mirtel Quorin"), 15000));
  ASSERT_TRUE(program.waitForWindow(QStringLiteral("Quorin - PlayList - outage.qrl"), 15000));
  ASSERT_TRUE(main_window_buttons::click(program, main_window_buttons::kPlay));
  ASSERT_TRUE(waitUntil([&] { return playerProperty("PlaybackStatus", 5000) == QLatin1String("Playing"); }, kWaitMs));
  ASSERT_TRUE(waitUntil([&] { return playerProperty("Position", 5000).toLongLong() >= 1500000; }, kWaitMs));

  // Paused, the server restarts: the entry stays paused where it stood, and
  // its stream is made again on the new server instead of the next entry's.
  ASSERT_TRUE(main_window_buttons::click(program, main_window_buttons::kPause));
  ASSERT_TRUE(waitUntil([&] { return playerProperty("PlaybackStatus", 5000) == QLatin1String("Paused"); }, kWaitMs));
  const qlonglong pausedAt = playerProperty("Position", 5000).toLongLong();
  server.stop();
  ASSERT_TRUE(server.start()) << "the test's own sound server did not start again";
  ASSERT_TRUE(waitUntil([&] { return !streamsOn(server).isEmpty(); }, kWaitMs)) << "no stream on the new server";
  EXPECT_EQ(streamsOn(server), QStringList{firstStream});
  EXPECT_EQ(playerProperty("PlaybackStatus", 5000), QStringLiteral("Paused"));
  EXPECT_EQ(playerProperty("Position", 5000).toLongLong(), pausedAt);

  // Resumed, the rest of the first entry is heard.
  {
    SinkRecording recording;
    ASSERT_TRUE(recording.start(QStringLiteral("quorin_test"))) << "parecord records nothing";
    ASSERT_TRUE(main_window_buttons::click(program, main_window_buttons::kPause));
    ASSERT_TRUE(waitUntil([&] { return !recording.soundStretches(100).empty(); }, kWaitMs)) << "nothing heard";
    const auto heard = recording.soundStretches(100).front();
    EXPECT_NEAR(recording.frequency(heard, program.path(QStringLiteral("resumed.raw"))).value_or(0), 440.0, 22.0);
    EXPECT_GE(playerProperty("Position", 5000).toLongLong(), pausedAt);
  }

  // Next while the server is stopped: the window goes on answering.
  {
    Watchdog watchdog(server.freeze(), 30000);
    ASSERT_TRUE(main_window_buttons::click(program, main_window_buttons::kNext));
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(playerProperty("Position", 3000).isEmpty()) << "read " << i;
    EXPECT_FALSE(playerProperty("PlaybackStatus", 3000).isEmpty());
    server.thaw();
  }
  // Once it goes on, the second entry is heard.
  {
    SinkRecording recording;
    ASSERT_TRUE(recording.start(QStringLiteral("quorin_test"))) << "parecord records nothing";
    ASSERT_TRUE(waitUntil([&] { return !recording.soundStretches(100).empty(); }, kWaitMs)) << "nothing heard";
    const auto heard = recording.soundStretches(100).front();
    EXPECT_NEAR(recording.frequency(heard, program.path(QStringLiteral("next.raw"))).value_or(0), 660.0, 33.0);
  }
  program.closeWindow(QStringLiteral("Mirtel Quorin"));
  EXPECT_TRUE(program.waitForExit(15000));
}
