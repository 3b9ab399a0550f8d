// SPDX-License-Identifier: GPL-3.0-or-later
// What a user sees and hears of a video entry on the test's X server, which
// has no GPU: the window's place, its picture captured from the screen, and
// the clip's sound recorded at a null sink of the test's own.

#include <gtest/gtest.h>

#include <QColor>
#include <QFile>
#include <QImage>
#include <QPoint>
#include <QRegularExpression>
#include <optional>

#include "support/file_bytes.h"
#include "support/main_window_buttons.h"
#include "support/media_fixtures.h"
#include "support/program_under_test.h"
#include "support/run_tool.h"
#include "support/sink_recording.h"

namespace {

// Starts the program on a one-entry list of the clip and presses play.
void playClip(ProgramUnderTest& program, const QString& clip) {
  const QString list = program.path(QStringLiteral("clip.qrl"));
  ASSERT_NO_FATAL_FAILURE(writeFileBytes(list, QFile::encodeName(clip) + "//clip\r\n"));
  program.start({list});
  ASSERT_TRUE(program.waitForWindow(QStringLiteral("Mirtel Quorin"), 15000));
  ASSERT_TRUE(main_window_buttons::click(program, main_window_buttons::kPlay));
}

// The corner of a window's frame, as the window manager placed it.
std::optional<QPoint> frameCorner(const QString& windowId) {
  const QString info = toolOutput(QStringLiteral("xwininfo"), {QStringLiteral("-id"), windowId});
  auto number = [&](const char* name) -> std::optional<int> {
    const QRegularExpressionMatch m =
        QRegularExpression(QString::fromLatin1(name) + QStringLiteral(R"(:\s*(-?[0-9]+))")).match(info);
    if (!m.hasMatch()) return std::nullopt;
    return m.captured(1).toInt();
  };
  const auto ax = number("Absolute upper-left X"), ay = number("Absolute upper-left Y");
  const auto rx = number("Relative upper-left X"), ry = number("Relative upper-left Y");
  if (!ax || !ay || !rx || !ry) return std::nullopt;
  return QPoint(*ax - *rx, *ay - *ry);
}

// The colour at the middle of the window as the screen shows it.
std::optional<QColor> middleColour(const QString& windowId, const QString& scratch) {
  toolOutput(QStringLiteral("import"), {QStringLiteral("-window"), windowId, QStringLiteral("png:") + scratch});
  const QImage picture(scratch);
  if (picture.isNull()) return std::nullopt;
  return picture.pixelColor(picture.width() / 2, picture.height() / 2);
}

TEST(PlaybackVideoE2E, VideoWindowIsPlacedAtTheLeftTopByDefault) {
  if (!ProgramUnderTest::desktopAndSoundAvailable())
    GTEST_SKIP() << "needs the test desktop and sound (scripts/with-test-services)";
  const QString clip = MediaFixtures::video(30.0, QStringLiteral("mp4"));
  ASSERT_FALSE(clip.isEmpty()) << "ffmpeg could not make the clip";

  ProgramUnderTest program;
  // The clip's sound would reach other tests' recordings.
  program.environment().insert(QStringLiteral("QUORIN_AO"), QStringLiteral("null"));
  playClip(program, clip);

  // The device titles its window with the full path; standard size, left top.
  ASSERT_TRUE(program.waitForWindow(clip, 15000)) << "no video window";
  const QString video = program.windowsTitled(clip).value(0);
  EXPECT_TRUE(waitUntil([&] { return frameCorner(video) == QPoint(1, 1); }, 10000))
      << "the video window's frame stands at " << frameCorner(video).value_or(QPoint(-1, -1)).x() << ","
      << frameCorner(video).value_or(QPoint(-1, -1)).y();

  program.closeWindow(QStringLiteral("Mirtel Quorin"));
  EXPECT_TRUE(program.waitForExit(15000));
}

// With the default video output, as a user without QUORIN_VO has it.
TEST(PlaybackVideoE2E, TheVideoWindowShowsTheClipsPicture) {
  if (!ProgramUnderTest::desktopAndSoundAvailable())
    GTEST_SKIP() << "needs the test desktop and sound (scripts/with-test-services)";
  const QString clip = MediaFixtures::colourVideo(30.0, QStringLiteral("red"));
  ASSERT_FALSE(clip.isEmpty()) << "ffmpeg could not make the clip";

  ProgramUnderTest program;
  program.environment().remove(QStringLiteral("QUORIN_VO"));
  program.environment().insert(QStringLiteral("QUORIN_AO"), QStringLiteral("null"));
  playClip(program, clip);
  ASSERT_TRUE(program.waitForWindow(clip, 15000)) << "no video window";
  const QString video = program.windowsTitled(clip).value(0);

  std::optional<QColor> seen;
  const bool red = waitUntil(
      [&] {
        seen = middleColour(video, program.path(QStringLiteral("window.png")));
        return seen && seen->red() > 200 && seen->green() < 60 && seen->blue() < 60;
      },
      20000);
  EXPECT_TRUE(red) << "the window shows " << (seen ? seen->name().toStdString() : std::string("nothing"));
  // Without a GPU the choice of the output leaves no software OpenGL
  // renderer mapped for the rest of the run.
  QFile maps(QStringLiteral("/proc/%1/maps").arg(program.processId()));
  ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
  const QByteArray mapped = maps.readAll();
  for (const char* library : {"swrast_dri", "libLLVM"}) EXPECT_FALSE(mapped.contains(library)) << library << " is mapped";

  program.closeWindow(QStringLiteral("Mirtel Quorin"));
  EXPECT_TRUE(program.waitForExit(15000));
}

// The first video of a run is heard from its first moment: the video output
// is not sought while its sound already plays.
TEST(PlaybackVideoE2E, TheFirstVideosSoundIsHeardWhole) {
  if (!ProgramUnderTest::desktopAndSoundAvailable())
    GTEST_SKIP() << "needs the test desktop and sound (scripts/with-test-services)";
  const QString clip = MediaFixtures::colourVideo(3.0, QStringLiteral("blue"));
  ASSERT_FALSE(clip.isEmpty()) << "ffmpeg could not make the clip";

  PrivateSink sink;
  ASSERT_TRUE(sink.loaded());
  SinkRecording recording;
  ASSERT_TRUE(recording.start(sink.name())) << "parecord records nothing";
  ProgramUnderTest program;
  program.environment().remove(QStringLiteral("QUORIN_VO"));
  program.environment().insert(QStringLiteral("PULSE_SINK"), sink.name());
  playClip(program, clip);
  ASSERT_TRUE(waitUntil(
      [&] {
        const auto s = recording.soundStretches(100);
        return !s.empty() && recording.windows() - s.front().second > 20;
      },
      30000))
      << "the clip's sound was not heard to its end";
  recording.stop();
  EXPECT_NEAR(stretchMs(recording.soundStretches(100).front()), 3000, 100);

  program.closeWindow(QStringLiteral("Mirtel Quorin"));
  EXPECT_TRUE(program.waitForExit(15000));
}

}  // namespace
