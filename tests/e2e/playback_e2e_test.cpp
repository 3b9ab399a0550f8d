// SPDX-License-Identifier: GPL-3.0-or-later
// What a user hears of playback: the real program plays into a null sink of
// the test's own, whose monitor is recorded and measured.

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>

#include "support/file_bytes.h"
#include "support/main_window_buttons.h"
#include "support/media_fixtures.h"
#include "support/program_under_test.h"
#include "support/heard_program.h"
#include "support/sink_recording.h"

namespace {

bool mapsLibrary(ProgramUnderTest& program, const char* name) {
  QFile maps(QStringLiteral("/proc/%1/maps").arg(program.process().processId()));
  return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(name);
}

TEST(PlaybackSoundE2E, MediaFileOnTheCommandLineIsHeardAtOnce) {
  if (!ProgramUnderTest::desktopAndSoundAvailable())
    GTEST_SKIP() << "needs the test desktop and sound (scripts/with-test-services)";
  const QString tone = MediaFixtures::tone(3.0, 440, QStringLiteral("wav"));
  ASSERT_FALSE(tone.isEmpty()) << "sox could not make the tone";

  HeardProgram atSink;
  ProgramUnderTest& program = atSink.program;
  SinkRecording& recording = atSink.recording;
  ASSERT_NO_FATAL_FAILURE(atSink.startOn(tone, {QStringLiteral("Mirtel Quorin")}));
  // Nothing to press: the tone starts by itself, and is heard whole.
  ASSERT_TRUE(waitUntil(
      [&] {
        const auto s = recording.soundStretches(100);
        return !s.empty() && recording.windows() - s.front().second > 20;
      },
      20000))
      << "no second of sound reached the sink";
  EXPECT_TRUE(program.windowsTitled(QStringLiteral("Quorin - PlayList")).isEmpty());
  // A sound file plays on the sound server's own stream: libmpv waits for
  // a file that needs it, the synthesizer for a MIDI file.
  EXPECT_FALSE(mapsLibrary(program, "libmpv"));
  EXPECT_FALSE(mapsLibrary(program, "libfluidsynth"));

  recording.stop();
  const auto heard = recording.soundStretches(100).front();
  EXPECT_NEAR(stretchMs(heard), 3000, 100);
  EXPECT_NEAR(recording.frequency(heard, program.path(QStringLiteral("heard.raw"))).value_or(0), 440.0, 22.0);
  EXPECT_GT(recording.peakDb(heard), -6.0);

  program.closeWindow(QStringLiteral("Mirtel Quorin"));
  EXPECT_TRUE(program.waitForExit(15000));
}

// A file manager hands a media file to the running player: it is heard at
// once, the list stays, and neither the medium nor the list file is written.
TEST(PlaybackSoundE2E, AMediaFileHandedToTheRunningPlayerIsHeardAndLeftAsItIs) {
  if (!ProgramUnderTest::desktopAndSoundAvailable())
    GTEST_SKIP() << "needs the test desktop and sound (scripts/with-test-services)";
  const QString tone = MediaFixtures::tone(4.0, 440, QStringLiteral("wav"));
  ASSERT_FALSE(tone.isEmpty()) << "sox could not make the tone";
  auto bytesOf = [](const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  };
  const QByteArray toneBytes = bytesOf(tone);
  ASSERT_FALSE(toneBytes.isEmpty());

  PrivateSink sink;
  ASSERT_TRUE(sink.loaded());
  ProgramUnderTest first;
  first.environment().insert(QStringLiteral("PULSE_SINK"), sink.name());
  first.writeZeroSettingsFile();
  const QString list = first.path(QStringLiteral("party.qrl"));
  const QByteArray listBytes("/music/a.mp3//A\r\n");
  ASSERT_NO_FATAL_FAILURE(writeFileBytes(list, listBytes));
  first.start({list});
  ASSERT_TRUE(first.waitForWindow(QStringLiteral("Quorin - PlayList - party.qrl"), 15000));

  SinkRecording recording;
  ASSERT_TRUE(recording.start(sink.name())) << "parecord records nothing";
  QProcess second;
  second.setProcessEnvironment(first.environment());
  second.setProcessChannelMode(QProcess::ForwardedChannels);
  second.start(QStringLiteral(QUORIN_BINARY), {tone});
  ASSERT_TRUE(second.waitForFinished(30000));
  EXPECT_EQ(second.exitCode(), 0);
  ASSERT_TRUE(waitUntil([&] { return !recording.soundStretches(100).empty(); }, 15000))
      << "no second of the handed-over file reached the sink";
  recording.stop();
  const auto frequency = recording.frequency(recording.soundStretches(100).front(), first.path(QStringLiteral("heard.raw")));
  ASSERT_TRUE(frequency.has_value());
  EXPECT_NEAR(*frequency, 440.0, 22.0);
  // The list is still the one the player had.
  EXPECT_FALSE(first.windowsTitled(QStringLiteral("Quorin - PlayList - party.qrl")).isEmpty());

  first.closeWindow(QStringLiteral("Mirtel Quorin"));
  EXPECT_TRUE(first.waitForExit(15000));
  EXPECT_EQ(bytesOf(tone), toneBytes);
  EXPECT_EQ(bytesOf(list), listBytes);
}

// Between two entries the player waits a second after the medium has been
// heard to its end: in the recording, the first tone, about a second of
// silence, then the second; in loop mode the same again round the end of the
// list.
TEST(PlaybackSoundE2E, EntriesFollowOneAnotherAfterASecondOfSilence) {
  if (!ProgramUnderTest::desktopAndSoundAvailable())
    GTEST_SKIP() << "needs the test desktop and sound (scripts/with-test-services)";
  const QString low = MediaFixtures::tone(1.5, 440, QStringLiteral("wav"));
  const QString high = MediaFixtures::tone(1.5, 880, QStringLiteral("mp3"));
  ASSERT_FALSE(low.isEmpty() || high.isEmpty()) << "sox could not make the tones";

  HeardProgram atSink;
  ProgramUnderTest& program = atSink.program;
  SinkRecording& recording = atSink.recording;
  const QString list = program.path(QStringLiteral("two tones.qrl"));
  ASSERT_NO_FATAL_FAILURE(
      writeFileBytes(list, QFile::encodeName(low) + "//low\r\n" + QFile::encodeName(high) + "//high\r\n"));
  ASSERT_NO_FATAL_FAILURE(
      atSink.startOn(list, {QStringLiteral("Mirtel Quorin"), QStringLiteral("Quorin - PlayList - two tones.qrl")}));

  ASSERT_TRUE(main_window_buttons::click(program, main_window_buttons::kLoop));
  ASSERT_TRUE(main_window_buttons::click(program, main_window_buttons::kPlay));
  // Low, high, and low again after the list came round.
  ASSERT_TRUE(waitUntil([&] { return recording.soundStretches(50).size() >= 3; }, 30000))
      << "three entries were not heard one after another";
  program.closeWindow(QStringLiteral("Mirtel Quorin"));
  recording.stop();

  const auto stretches = recording.soundStretches(50);
  const double expected[] = {440.0, 880.0, 440.0};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(recording.frequency(stretches[i], program.path(QStringLiteral("entry.raw"))).value_or(0), expected[i],
                expected[i] / 20);
    if (i < 2) {
      EXPECT_NEAR(stretchMs(stretches[i]), 1500, 100) << "an entry was not heard whole";
    }
  }
  const int pause = gapMs(stretches[0], stretches[1]);
  const int roundTheEnd = gapMs(stretches[1], stretches[2]);
  RecordProperty("pause_ms", pause);
  RecordProperty("pause_round_the_end_ms", roundTheEnd);
  EXPECT_GE(pause, 800);
  EXPECT_LE(pause, 1300);
  EXPECT_GE(roundTheEnd, 800);
  EXPECT_LE(roundTheEnd, 1300);
  EXPECT_TRUE(program.waitForExit(15000));
}

// A wav that holds no sound is an empty medium: the list moves on past it a
// second later, as past any medium that has ended.
TEST(PlaybackSoundE2E, TheListMovesOnPastAFileThatHoldsNoSound) {
  if (!ProgramUnderTest::desktopAndSoundAvailable())
    GTEST_SKIP() << "needs the test desktop and sound (scripts/with-test-services)";
  HeardProgram atSink;
  ProgramUnderTest& program = atSink.program;
  SinkRecording& recording = atSink.recording;
  const QString empty = program.path(QStringLiteral("nothing.wav"));
  ASSERT_EQ(QProcess::execute(QStringLiteral("sox"), {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("44100"),
                                                     QStringLiteral("-c"), QStringLiteral("2"), QStringLiteral("-b"),
                                                     QStringLiteral("16"), empty, QStringLiteral("trim"),
                                                     QStringLiteral("0"), QStringLiteral("0")}),
            0);
  const QString tone = MediaFixtures::tone(1.5, 880, QStringLiteral("wav"));
  ASSERT_FALSE(tone.isEmpty()) << "sox could not make the tone";
  const QString list = program.path(QStringLiteral("empty first.qrl"));
  ASSERT_NO_FATAL_FAILURE(
      writeFileBytes(list, QFile::encodeName(empty) + "//nothing\r\n" + QFile::encodeName(tone) + "//tone\r\n"));
  ASSERT_NO_FATAL_FAILURE(
      atSink.startOn(list, {QStringLiteral("Mirtel Quorin"), QStringLiteral("Quorin - PlayList - empty first.qrl")}));

  ASSERT_TRUE(main_window_buttons::click(program, main_window_buttons::kPlay));
  EXPECT_TRUE(waitUntil([&] { return recording.soundStretches(50).size() >= 1; }, 20000))
      << "the entry after the empty file was not heard";
  program.closeWindow(QStringLiteral("Mirtel Quorin"));
  recording.stop();
  const auto stretches = recording.soundStretches(50);
  if (!stretches.empty()) {
    EXPECT_NEAR(recording.frequency(stretches[0], program.path(QStringLiteral("entry.raw"))).value_or(0), 880.0, 44.0);
  }
  EXPECT_TRUE(program.waitForExit(15000));
}

}  // namespace
