// SPDX-License-Identifier: GPL-3.0-or-later
// Sound files through the sound device: libsndfile decoding into a stream of
// the test's own PulseAudio null sink, whose monitor is recorded. What the
// device says (position, end) is held against what reached the sink.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QWidget>
#include <optional>
#include <sys/stat.h>

#include "platform/errors.h"
#include "platform/media/media_device_factory.h"
#include "support/device_checks.h"
#include "support/media_fixtures.h"
#include "support/run_tool.h"
#include "support/sink_recording.h"

namespace {

using State = MediaDevice::State;

MediaDeviceOptions options(const QString& audioOutput) {
  MediaDeviceOptions o;
  o.audioOutput = audioOutput;
  if (QGuiApplication::platformName() != QLatin1String("xcb")) o.videoOutput = QStringLiteral("null");
  return o;
}

bool processMaps(const char* library) {
  QFile maps(QStringLiteral("/proc/self/maps"));
  return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(library);
}

int heardMs(const SinkRecording& recording) {
  const std::vector<bool> windows = recording.soundWindows();
  return int(std::count(windows.begin(), windows.end(), true)) * SinkRecording::kWindowMs;
}

class SoundFileDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!qEnvironmentVariableIsSet("PULSE_SERVER")) GTEST_SKIP() << "needs scripts/with-test-services";
    ASSERT_TRUE(sink.loaded());
    ASSERT_TRUE(recording.start(sink.name())) << "parecord records nothing";
    qputenv("PULSE_SINK", sink.name().toUtf8());
    device = createMediaDevice(options(QStringLiteral("pulse")));
    device->setAutoRewind(false);
    device->setStateListener([this](State state) { told.push_back(state); });
  }
  void TearDown() override {
    if (device) device->setStateListener(nullptr);
    device.reset();
    qunsetenv("PULSE_SINK");
  }
  // Plays the open medium to its end as the device tells it.
  bool playToTheEnd(int timeoutMs = 10000) {
    device->play();
    return waitUntil([&] { return device->position() >= 0 && device->state() == State::Ended; }, timeoutMs);
  }

  PrivateSink sink;
  SinkRecording recording;
  std::unique_ptr<SwitchingMediaDevice> device;
  std::vector<State> told;
};

}  // namespace

TEST_F(SoundFileDevice, EverySoundKindIsHeardWholeWithoutLibmpv) {
  const struct {
    const char* format;
    int frequency;
    int64_t lengthTolerance;  // encoders pad a little
  } cases[] = {{"wav", 440, 1}, {"mp3", 550, 60}, {"ogg", 660, 5}, {"flac", 770, 1}, {"opus", 880, 25}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    const QString path = MediaFixtures::tone(0.8, c.frequency, QString::fromLatin1(c.format));
    ASSERT_FALSE(path.isEmpty());
    ASSERT_EQ(device->kindFor(path), SwitchingMediaDevice::Kind::Sound);
    const size_t before = recording.soundStretches(20).size();
    ASSERT_NO_THROW(device->open(path));
    EXPECT_NEAR(double(device->length()), 800.0, double(c.lengthTolerance));
    EXPECT_EQ(device->position(), 0);
    EXPECT_FALSE(waitUntil([&] { return recording.soundStretches(20).size() > before; }, 300))
        << "an open started playing";
    ASSERT_TRUE(playToTheEnd()) << device->position();
    EXPECT_EQ(device->position(), device->length());
    ASSERT_TRUE(waitUntil([&] { return recording.soundStretches(20).size() > before; }, 3000));
    const auto heard = recording.soundStretches(20).back();
    EXPECT_NEAR(stretchMs(heard), 800, 80);
    EXPECT_NEAR(recording.frequency(heard, MediaFixtures::folder() + QStringLiteral("/heard.raw")).value_or(0),
                c.frequency, c.frequency / 20.0);
  }
  EXPECT_FALSE(processMaps("libmpv")) << "a sound file loaded libmpv";
}

// The position is what has been heard, not what was handed to the server;
// the end is told once the last sound has been played, and not a moment
// before: the end rule's second of silence starts there.
TEST_F(SoundFileDevice, PositionAndEndFollowWhatIsHeard) {
  const QString path = MediaFixtures::tone(2.0, 440, QStringLiteral("wav"));
  ASSERT_FALSE(path.isEmpty());
  device->open(path);
  device->play();
  ASSERT_TRUE(waitUntil([&] { return device->position() >= 1000; }, 10000)) << device->position();
  const int64_t position = device->position();
  EXPECT_NEAR(double(heardMs(recording)), double(position), 250.0);
  EXPECT_LT(position, device->length());

  ASSERT_TRUE(waitUntil([&] { return device->state() == State::Ended; }, 10000)) << device->position();
  const int endTold = recording.windows();
  EXPECT_EQ(device->position(), device->length());
  // Half a second more of the recording: nothing of the tone comes after the end.
  ASSERT_TRUE(waitUntil([&] { return recording.windows() >= endTold + 50; }, 10000));
  const auto stretches = recording.soundStretches(50);
  ASSERT_EQ(stretches.size(), 1u);
  EXPECT_NEAR(stretchMs(stretches.front()), 2000, 60) << "the tone was not heard whole";
  EXPECT_LE(stretches.front().second, endTold + 10) << "the end was told before the tone had been heard";
  EXPECT_EQ(told, (std::vector<State>{State::Playing, State::Ended}));
}

// The server holds two seconds and asks for the rest as it plays, which is
// read a step at a time: a sound longer than that is heard whole, without a
// gap where one top-up met the next.
TEST_F(SoundFileDevice, ASoundLongerThanTheServerHoldsIsHeardWithoutAGap) {
  for (const char* format : {"mp3", "wav"}) {
    SCOPED_TRACE(format);
    const QString path = MediaFixtures::tone(4.5, 440, QString::fromLatin1(format));
    ASSERT_FALSE(path.isEmpty());
    const size_t before = recording.soundStretches(20, 0).size();
    device->open(path);
    ASSERT_TRUE(playToTheEnd()) << device->position();
    ASSERT_TRUE(waitUntil([&] { return recording.soundStretches(20, 0).size() > before; }, 3000));
    const auto stretches = recording.soundStretches(20, 0);
    ASSERT_EQ(stretches.size(), before + 1) << "the sound broke off";
    EXPECT_NEAR(stretchMs(stretches.back()), 4500, 60);
  }
}

namespace {
// The latency the sink is configured for, from pactl; nullopt where the
// server does not say (PipeWire's pulse server tells 0 for every sink).
std::optional<int> configuredLatencyUs(const QString& sink) {
  if (toolOutput(QStringLiteral("pactl"), {QStringLiteral("info")}).contains(QLatin1String("PipeWire")))
    return std::nullopt;
  const QStringList lines = toolOutput(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("sinks")})
                                .split(QLatin1Char('\n'));
  bool ours = false;
  for (const QString& line : lines) {
    const QString text = line.trimmed();
    if (text.startsWith(QLatin1String("Name:"))) ours = text.mid(5).trimmed() == sink;
    const qsizetype at = text.indexOf(QLatin1String("configured "));
    if (ours && text.startsWith(QLatin1String("Latency:")) && at >= 0)
      return text.mid(at + 11).section(QLatin1Char(' '), 0, 0).toInt();
  }
  return std::nullopt;
}
}  // namespace

// Playing alone, a sound file asks its sink for a long period: the server
// (a real sink's as much as a null sink's) wakes seldom. A buffer that left
// the server nothing beyond two top-ups ran the sink at its shortest period,
// and the server took forty times its CPU.
TEST_F(SoundFileDevice, ASoundFileAloneKeepsItsSinkAtALongPeriod) {
  PrivateSink alone;
  ASSERT_TRUE(alone.loaded());
  qputenv("PULSE_SINK", alone.name().toUtf8());
  auto quiet = createMediaDevice(options(QStringLiteral("pulse")));
  const QString path = MediaFixtures::tone(4.0, 440, QStringLiteral("mp3"));
  ASSERT_FALSE(path.isEmpty());
  quiet->open(path);
  quiet->play();
  ASSERT_TRUE(waitUntil([&] { return quiet->position() > 0; }, 10000));
  const std::optional<int> latency = configuredLatencyUs(alone.name());
  if (!latency) GTEST_SKIP() << "the sound server does not tell its sinks' latency";
  EXPECT_GE(*latency, 250000);
}

// A sink that has queued a long stretch of silence before the stream came
// (an idle PulseAudio null sink runs two seconds ahead of its clock) starts
// the sound late: the position waits for it instead of counting from the play.
TEST_F(SoundFileDevice, ThePositionWaitsForASoundTheSinkStartsLate) {
  PrivateSink idle;
  ASSERT_TRUE(idle.loaded());
  qputenv("PULSE_SINK", idle.name().toUtf8());
  auto late = createMediaDevice(options(QStringLiteral("pulse")));
  const QString path = MediaFixtures::tone(4.0, 440, QStringLiteral("wav"));
  ASSERT_FALSE(path.isEmpty());
  late->open(path);
  SinkRecording heard;
  ASSERT_TRUE(heard.start(idle.name()));
  late->play();
  ASSERT_TRUE(waitUntil([&] { return late->position() >= 1000; }, 10000)) << late->position();
  EXPECT_NEAR(double(heardMs(heard)), double(late->position()), 250.0);
}

// Seek, pause and the very end behave as on every other device.
TEST_F(SoundFileDevice, SeekAndPauseHoldThePositionAndAtTheEndNothingStarts) {
  for (const char* format : {"mp3", "flac"}) {
    SCOPED_TRACE(format);
    const QString path = MediaFixtures::tone(10.0, 440, QString::fromLatin1(format));
    ASSERT_FALSE(path.isEmpty());
    device->open(path);
    told.clear();
    const int64_t length = device->length();
    for (int64_t target : {6000, 2000}) {  // forward from the stopped medium, back while it plays
      ASSERT_NO_FATAL_FAILURE(expectSeekHoldsAndPlaysOnFrom(*device, target, 300));
    }
    device->pauseToggle();
    const int64_t paused = device->position();
    const int heardAtThePause = heardMs(recording);
    EXPECT_FALSE(waitUntil([&] { return device->position() != paused; }, 400)) << "moved while paused";
    EXPECT_LE(heardMs(recording), heardAtThePause + 100) << "sound went on while paused";
    device->pauseToggle();
    ASSERT_TRUE(waitUntil([&] { return device->position() >= paused + 200; }, 5000)) << device->position();

    device->seek(-300);
    EXPECT_EQ(device->position(), 0);
    device->seek(length + 5000);
    EXPECT_EQ(device->position(), length);
    device->play();  // at the very end, play starts nothing
    device->pauseToggle();
    EXPECT_FALSE(waitUntil([&] { return device->position() != length; }, 300));
    device->close();
    EXPECT_EQ(told, (std::vector<State>{State::Paused, State::Playing, State::Paused, State::Playing, State::Paused,
                                        State::Playing, State::Paused, State::Ended, State::Stopped}));
  }
}

// A truncated file plays what it holds and then stands at its length.
TEST_F(SoundFileDevice, ATruncatedFileEndsAtItsLength) {
  const std::vector<std::pair<const char*, QString>> cases = {
      {"mp3", MediaFixtures::truncated(MediaFixtures::tone(2.0, 440, QStringLiteral("mp3")), 9000,
                                       QStringLiteral("cut/sound.mp3"))},
      {"wav", MediaFixtures::truncated(MediaFixtures::tone(2.0, 440, QStringLiteral("wav")), 60000,
                                       QStringLiteral("cut/sound.wav"))},
  };
  for (const auto& [name, path] : cases) {
    SCOPED_TRACE(name);
    ASSERT_FALSE(path.isEmpty());
    ASSERT_NO_THROW(device->open(path));
    ASSERT_TRUE(playToTheEnd()) << device->position();
    EXPECT_EQ(device->position(), device->length());
  }
}

// What the sound device cannot play ends where libmpv alone would have it:
// a video in an Ogg file plays with its picture, a file that is no sound
// fails with the same text.
TEST_F(SoundFileDevice, WhatItCannotPlayGoesToLibmpvAndEndsAsBefore) {
  const QString clip = MediaFixtures::video(2.0, QStringLiteral("ogg"));
  ASSERT_FALSE(clip.isEmpty());
  ASSERT_NO_THROW(device->open(clip));
  EXPECT_NEAR(double(device->length()), 2000.0, 60.0);
  if (QGuiApplication::platformName() == QLatin1String("xcb")) {
    bool shown = false;
    for (QWidget* w : QApplication::topLevelWidgets()) shown = shown || (w->isVisible() && w->windowTitle() == clip);
    EXPECT_TRUE(shown) << "the video of the Ogg file is not shown";
  }
  device->play();
  EXPECT_TRUE(waitUntil([&] { return device->position() >= 300; }, 10000)) << device->position();
  device->close();

  const QString fifo = MediaFixtures::folder() + QStringLiteral("/never.flac");
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  const std::vector<std::pair<const char*, QString>> cases = {
      {"text named .mp3", MediaFixtures::file(QStringLiteral("bad/words.mp3"), "this is no music\n")},
      {"empty .wav", MediaFixtures::file(QStringLiteral("bad/nothing.wav"), {})},
      {"folder named .ogg", QFileInfo(MediaFixtures::file(QStringLiteral("bad/album.ogg/x"), "x")).absolutePath()},
      {"missing file", MediaFixtures::folder() + QStringLiteral("/bad/nothing-here.opus")},
      {"pipe", fifo},
  };
  auto mpvAlone = createMediaDevice(options(QStringLiteral("null")));
  for (const auto& [name, path] : cases) {
    SCOPED_TRACE(name);
    ASSERT_FALSE(path.isEmpty());
    const QString text = openErrorOf(*device, path);
    EXPECT_FALSE(text.isEmpty());
    EXPECT_EQ(text, openErrorOf(*mpvAlone, path));
    EXPECT_FALSE(device->isOpen());
    EXPECT_THROW(device->position(), QuorinError);
  }
}
