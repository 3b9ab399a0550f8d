// SPDX-License-Identifier: GPL-3.0-or-later
// What a user hears of a MIDI entry: the synthesizer played by the real
// program into a null sink of the test's own, the recording measured.

#include <gtest/gtest.h>

#include <QFile>
#include <cmath>
#include <optional>

#include "support/file_bytes.h"
#include "support/main_window_buttons.h"
#include "support/media_fixtures.h"
#include "support/program_under_test.h"
#include "support/heard_program.h"
#include "support/sink_recording.h"

namespace {

// The share of the windows [first, last) that hold sound.
double soundShare(const std::vector<bool>& windows, int first, int last) {
  int sound = 0;
  for (int i = first; i < last; ++i) sound += i < int(windows.size()) && windows[static_cast<size_t>(i)];
  return double(sound) / (last - first);
}

// The program on a one-entry list of a MIDI file with a held note, played
// until the note is heard.
class PlaybackMidiE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!ProgramUnderTest::desktopAndSoundAvailable())
      GTEST_SKIP() << "needs the test desktop and sound (scripts/with-test-services)";
    atSink.emplace();
  }
  void playHeldNote(int lengthS, double noteS) {
    const QString song = MediaFixtures::heldNoteMidi(lengthS, noteS);
    ASSERT_FALSE(song.isEmpty());
    const QString list = atSink->program.path(QStringLiteral("song.qrl"));
    ASSERT_NO_FATAL_FAILURE(writeFileBytes(list, QFile::encodeName(song) + "//song\r\n"));
    ASSERT_NO_FATAL_FAILURE(atSink->startOn(list, {QStringLiteral("Mirtel Quorin")}));
    ASSERT_TRUE(main_window_buttons::click(atSink->program, main_window_buttons::kPlay));
    ASSERT_TRUE(waitUntil([&] { return !atSink->recording.soundStretches(20).empty(); }, 20000))
        << "the note was not heard";
  }

  std::optional<HeardProgram> atSink;  // made once the test runs
};

// A step back to the start sounds the note that starts there, as a play from
// the start does, and MIDI sounds about as loud as the audio entries.
TEST_F(PlaybackMidiE2E, AStepBackToTheStartSoundsTheFirstNoteAgain) {
  // 60 s long, so that a step back from anywhere in the held note goes to 0.
  ASSERT_NO_FATAL_FAILURE(playHeldNote(60, 4.0));
  ProgramUnderTest& program = atSink->program;
  SinkRecording& recording = atSink->recording;

  const int mark = recording.windows();
  ASSERT_TRUE(main_window_buttons::click(program, main_window_buttons::kStepBack));
  // From half a second after the click, two seconds of the held note; the
  // next note of the file comes four seconds after its start.
  ASSERT_TRUE(waitUntil([&] { return recording.windows() > mark + 260; }, 20000));
  program.closeWindow(QStringLiteral("Mirtel Quorin"));
  recording.stop();

  const std::pair<int, int> after{mark + 50, mark + 250};
  EXPECT_GT(soundShare(recording.soundWindows(), after.first, after.second), 0.9)
      << "silence after the step back to the start";
  // Velocity 110 on one channel: loud enough to stand beside an audio entry.
  const double peak = recording.peakDb(recording.soundStretches(20).front());
  EXPECT_GT(peak, -20.0);
  EXPECT_LT(peak, -1.0);
  RecordProperty("peak_db", int(std::lround(peak)));
  EXPECT_TRUE(program.waitForExit(15000));
}

// A pause, the resume and a step forward in the middle of a long note: the
// note sounds on after each, as the file has it held there.
TEST_F(PlaybackMidiE2E, ANoteHeldAcrossAPauseAndAStepSoundsOnAfterEach) {
  // 20 s, so that a step forward is 2 s; the note is held for the first 8.
  ASSERT_NO_FATAL_FAILURE(playHeldNote(20, 8.0));
  ProgramUnderTest& program = atSink->program;
  SinkRecording& recording = atSink->recording;
  const int heard = recording.soundStretches(20).front().first;
  ASSERT_TRUE(waitUntil([&] { return recording.windows() > heard + 180; }, 20000));

  // Paused at about 1.8 s: silence, while the pause lasts.
  ASSERT_TRUE(main_window_buttons::click(program, main_window_buttons::kPause));
  const int paused = recording.windows();
  ASSERT_TRUE(waitUntil([&] { return recording.windows() > paused + 100; }, 20000));
  EXPECT_LT(soundShare(recording.soundWindows(), paused + 30, paused + 100), 0.1) << "sound through the pause";

  ASSERT_TRUE(main_window_buttons::click(program, main_window_buttons::kPause));
  const int resumed = recording.windows();
  ASSERT_TRUE(waitUntil([&] { return recording.windows() > resumed + 150; }, 20000));
  EXPECT_GT(soundShare(recording.soundWindows(), resumed + 50, resumed + 150), 0.9) << "silence after the resume";

  // A tenth of the file on, still inside the note.
  ASSERT_TRUE(main_window_buttons::click(program, main_window_buttons::kStepForward));
  const int stepped = recording.windows();
  ASSERT_TRUE(waitUntil([&] { return recording.windows() > stepped + 150; }, 20000));
  program.closeWindow(QStringLiteral("Mirtel Quorin"));
  recording.stop();
  EXPECT_GT(soundShare(recording.soundWindows(), stepped + 50, stepped + 150), 0.9) << "silence after the step";
  EXPECT_TRUE(program.waitForExit(15000));
}

}  // namespace
