// SPDX-License-Identifier: GPL-3.0-or-later
// A file whose name is not UTF-8 (Latin-1 "café.wav", byte E9) is heard by
// every way a path reaches the player: the command line, a hand-over to the
// running player, and a list that holds the name's bytes.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "support/file_bytes.h"
#include "support/heard_program.h"
#include "support/main_window_buttons.h"
#include "support/media_fixtures.h"
#include "support/program_under_test.h"
#include "support/sink_recording.h"

namespace {

enum class Route { CommandLine, HandOver, List };

void hearTheFileBy(Route route) {
  if (!ProgramUnderTest::desktopAndSoundAvailable())
    GTEST_SKIP() << "needs the test desktop and sound (scripts/with-test-services)";
  const QString tone = MediaFixtures::tone(3.0, 440, QStringLiteral("wav"));
  ASSERT_FALSE(tone.isEmpty()) << "sox could not make the tone";

  HeardProgram atSink;
  ProgramUnderTest& program = atSink.program;
  SinkRecording& recording = atSink.recording;
  program.writeZeroSettingsFile();
  NameBytesFiles files;
  const QByteArray media = QFile::encodeName(program.path(QStringLiteral("caf"))) + "\xe9.wav";
  ASSERT_TRUE(files.make(media, fileBytes(tone))) << "the file with a Latin-1 name could not be made";
  // Under the name Qt makes of those bytes there is no file.
  ASSERT_FALSE(QFile::exists(QFile::decodeName(media)));

  QProcess second;
  switch (route) {
    case Route::CommandLine:
      ASSERT_NO_FATAL_FAILURE(atSink.startWithBytes({media}, {QStringLiteral("Mirtel Quorin")}));
      break;
    case Route::HandOver:
      ASSERT_NO_FATAL_FAILURE(atSink.start({}, {QStringLiteral("Quorin - PlayList")}));
      second.setProcessEnvironment(program.environment());
      second.setProcessChannelMode(QProcess::ForwardedChannels);
      ProgramUnderTest::startWithBytes(second, {media});
      ASSERT_TRUE(second.waitForFinished(30000));
      EXPECT_EQ(second.exitCode(), 0);
      break;
    case Route::List: {
      // A list written on Windows: the line is Windows-1251, where E9 is "й";
      // there is no "cafй.wav", so the line's bytes name the file.
      const QString list = program.path(QStringLiteral("cafe.qrl"));
      ASSERT_NO_FATAL_FAILURE(writeFileBytes(list, media + "//\xca\xe0\xf4\xe5\r\n"));
      ASSERT_NO_FATAL_FAILURE(atSink.startOn(list, {QStringLiteral("Quorin - PlayList - cafe.qrl")}));
      ASSERT_TRUE(main_window_buttons::click(program, main_window_buttons::kPlay));
      break;
    }
  }
  ASSERT_TRUE(waitUntil([&] { return !recording.soundStretches(100).empty(); }, 20000))
      << "no second of the file reached the sink";
  ASSERT_TRUE(waitUntil(
      [&] {
        const auto s = recording.soundStretches(100);
        return recording.windows() - s.front().second > 20;
      },
      20000));
  recording.stop();
  const auto heard = recording.soundStretches(100).front();
  EXPECT_NEAR(stretchMs(heard), 3000, 100);
  EXPECT_NEAR(recording.frequency(heard, program.path(QStringLiteral("heard.raw"))).value_or(0), 440.0, 22.0);

  program.closeWindow(QStringLiteral("Mirtel Quorin"));
  EXPECT_TRUE(program.waitForExit(15000));
}

TEST(PlaybackSoundE2E, AFileNameThatIsNotUtf8IsHeardFromTheCommandLine) { hearTheFileBy(Route::CommandLine); }

TEST(PlaybackSoundE2E, AFileNameThatIsNotUtf8IsHeardWhenHandedToTheRunningPlayer) { hearTheFileBy(Route::HandOver); }

TEST(PlaybackSoundE2E, AFileNameThatIsNotUtf8IsHeardFromAListHoldingItsBytes) { hearTheFileBy(Route::List); }

}  // namespace
