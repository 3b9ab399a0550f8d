// SPDX-License-Identifier: GPL-3.0-or-later
// Playback while the sound server fails: a server of the test's own is left
// without sinks, stopped (SIGSTOP) and restarted under the real media
// device. This thread must answer while the fault lasts, nothing may stay
// behind on the server, a lost stream is no end of the medium, and what the
// medium has left is heard at the sink once the server is back.

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QTimer>

#include "platform/errors.h"
#include "platform/media/media_device_factory.h"
#include "support/media_fixtures.h"
#include "support/own_sound_server.h"
#include "support/run_tool.h"
#include "support/sink_recording.h"
#include "support/watchdog.h"

namespace {

using State = MediaDevice::State;
constexpr int kOpenTimeoutMs = 3000;
constexpr int kWaitMs = 15000;

// A call queued to this thread is served: the thread answers.
bool answers() {
  bool served = false;
  QTimer::singleShot(0, [&] { served = true; });
  return waitUntil([&] { return served; }, kWaitMs);
}

class SoundServerFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!qEnvironmentVariableIsSet("PULSE_SERVER")) GTEST_SKIP() << "needs scripts/with-test-services";
    ASSERT_TRUE(server.start()) << "the test's own sound server did not start";
    use = std::make_unique<OwnSoundServer::Use>(server);
    MediaDeviceOptions o;  // the program's own outputs
    o.openTimeoutMs = kOpenTimeoutMs;
    if (QGuiApplication::platformName() != QLatin1String("xcb")) o.videoOutput = QStringLiteral("null");
    device = createMediaDevice(o);
    device->setAutoRewind(false);
    device->prepare();
  }
  void TearDown() override {
    device.reset();
    use.reset();
  }
  // The names of the streams playing into the server's sinks.
  QStringList streamsOnTheServer() const {
    const QString out = server.pactl({QStringLiteral("list"), QStringLiteral("sink-inputs")});
    QStringList names;
    static const QRegularExpression name(QStringLiteral("media\\.name = \"([^\"]*)\""));
    for (auto it = name.globalMatch(out); it.hasNext();) names << it.next().captured(1);
    return names;
  }
  int64_t position() const { return device->isOpen() ? device->position() : -1; }

  OwnSoundServer server;
  std::unique_ptr<OwnSoundServer::Use> use;
  std::unique_ptr<SwitchingMediaDevice> device;
};

}  // namespace

TEST_F(SoundServerFaults, WithNoSinkLeftEveryKindOfFileFailsItsOpenAndNothingCrashes) {
  const QString wav = MediaFixtures::tone(3.0, 440, QStringLiteral("wav"));
  const QString mp4 = MediaFixtures::video(3.0, QStringLiteral("mp4"));
  ASSERT_FALSE(wav.isEmpty());
  ASSERT_FALSE(mp4.isEmpty());
  const QString m4a = MediaFixtures::folder() + QStringLiteral("/no-sink.m4a");
  ASSERT_EQ(runTool(QStringLiteral("ffmpeg"), {QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-y"),
                                              QStringLiteral("-i"), wav, QStringLiteral("-c:a"), QStringLiteral("aac"), m4a})
                .exitCode,
            0);
  // As a stock server ends once its stand-in sink is unloaded.
  server.pactl({QStringLiteral("unload-module"), QStringLiteral("module-always-sink")});
  server.pactl({QStringLiteral("unload-module"), QStringLiteral("module-null-sink")});
  if (!server.pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sinks")}).isEmpty()) {
    // PipeWire's sink is an object of its configuration, no module.
    QString id;
    for (const QString& line : toolOutput(QStringLiteral("pw-cli"), {QStringLiteral("ls"), QStringLiteral("Node")})
                                   .split(QLatin1Char('\n'))) {
      if (const auto m = QRegularExpression(QStringLiteral("^\\s*id (\\d+),")).match(line); m.hasMatch()) id = m.captured(1);
      if (line.contains(QLatin1String("node.name = \"quorin_test\"")) && !id.isEmpty())
        toolOutput(QStringLiteral("pw-cli"), {QStringLiteral("destroy"), id});
    }
  }
  if (!server.pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sinks")}).isEmpty())
    GTEST_SKIP() << "this sound server keeps a sink";

  for (const QString& path : {m4a, mp4, wav}) {
    SCOPED_TRACE(path.toStdString());
    std::vector<State> told;
    device->setStateListener([&](State s) { told.push_back(s); });
    bool threw = false;
    try {
      device->open(path);
      device->play();
    } catch (const QuorinError&) {
      threw = true;
    }
    // Failed at once, or once the server has refused the stream.
    EXPECT_TRUE(threw || waitUntil([&] { return !told.empty() && told.back() == State::Failed; }, kWaitMs));
    EXPECT_FALSE(device->isOpen());
    EXPECT_TRUE(answers());
    device->setStateListener(nullptr);
    device->close();
  }
}

TEST_F(SoundServerFaults, AStoppedServerHoldsNoCallOfThisThreadAndKeepsNothingOfAFailedOpen) {
  const QString first = MediaFixtures::tone(30.0, 440, QStringLiteral("wav"));
  const QString second = MediaFixtures::tone(30.0, 550, QStringLiteral("flac"));
  const QString third = MediaFixtures::tone(30.0, 660, QStringLiteral("ogg"));
  ASSERT_FALSE(first.isEmpty());
  ASSERT_FALSE(second.isEmpty());
  ASSERT_FALSE(third.isEmpty());
  std::vector<State> told;
  device->setStateListener([&](State s) { told.push_back(s); });
  device->open(first);
  device->play();
  ASSERT_TRUE(waitUntil([&] { return position() >= 500; }, kWaitMs)) << position();

  {
    // The medium in play waits for the stopped server and goes on once it
    // continues.
    Watchdog watchdog(server.freeze(), 30000);
    EXPECT_TRUE(answers());
    EXPECT_EQ(device->state(), State::Playing);
    const int64_t held = position();
    EXPECT_LT(held, 5000);
    device->pauseToggle();
    device->pauseToggle();
    EXPECT_TRUE(answers());
    EXPECT_FALSE(watchdog.fired()) << "this thread was held while the server was stopped";
    server.thaw();
    EXPECT_TRUE(waitUntil([&] { return position() >= held + 1000; }, kWaitMs)) << position() << " from " << held;
    EXPECT_EQ(device->state(), State::Playing);
  }
  {
    // Next while the server is stopped: the open returns, this thread goes
    // on answering, and the open fails once its time is up.
    Watchdog watchdog(server.freeze(), 30000);
    device->close();
    told.clear();
    ASSERT_NO_THROW(device->open(second));
    device->play();
    EXPECT_TRUE(answers());
    EXPECT_TRUE(waitUntil([&] { return !told.empty() && told.back() == State::Failed; }, kWaitMs));
    EXPECT_FALSE(device->isOpen());
    EXPECT_TRUE(answers());
    EXPECT_FALSE(watchdog.fired()) << "this thread was held while the server was stopped";
    server.thaw();
  }

  // Once the server answers again the failed medium leaves nothing there,
  // and the next one is heard.
  SinkRecording recording;
  ASSERT_TRUE(recording.start(QStringLiteral("quorin_test"))) << "parecord records nothing";
  device->open(third);
  device->play();
  ASSERT_TRUE(waitUntil([&] { return position() >= 1000; }, kWaitMs)) << position();
  EXPECT_TRUE(waitUntil([&] { return !streamsOnTheServer().contains(QFileInfo(second).fileName()); }, 5000))
      << streamsOnTheServer().join(QLatin1Char(',')).toStdString();
  EXPECT_TRUE(waitUntil([&] { return !recording.soundStretches(50).empty(); }, kWaitMs)) << "nothing heard";
  device->setStateListener(nullptr);
  device->close();
}

TEST_F(SoundServerFaults, ARestartedServerIsWaitedForAndTheMediumGoesOnFromWhereItStood) {
  const QString wav = MediaFixtures::tone(30.0, 440, QStringLiteral("wav"));
  ASSERT_FALSE(wav.isEmpty());
  // The sound device plays the wav, libmpv the m4a.
  const QString m4a = MediaFixtures::folder() + QStringLiteral("/restart.m4a");
  ASSERT_EQ(runTool(QStringLiteral("ffmpeg"), {QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-y"),
                                              QStringLiteral("-i"), wav, QStringLiteral("-c:a"), QStringLiteral("aac"), m4a})
                .exitCode,
            0);
  for (const auto& [tone, paused] : {std::pair{wav, false}, {wav, true}, {m4a, false}, {m4a, true}}) {
    SCOPED_TRACE((QFileInfo(tone).suffix() + (paused ? QStringLiteral(" paused") : QStringLiteral(" playing"))).toStdString());
    std::vector<State> told;
    device->setStateListener([&](State s) { told.push_back(s); });
    device->open(tone);
    device->play();
    ASSERT_TRUE(waitUntil([&] { return position() >= 1500; }, kWaitMs)) << position();
    if (paused) device->pauseToggle();
    const int64_t before = position();
    told.clear();

    server.stop();
    // The lost stream is no end: the medium stands and waits.
    EXPECT_TRUE(answers());
    const int64_t standing = position();
    EXPECT_GE(standing, before - 100);
    EXPECT_LT(standing, before + 1000);
    // Away for a while: the medium neither ends nor plays on into nothing.
    EXPECT_FALSE(waitUntil([&] { return !told.empty() || position() > standing + 500; }, 3000))
        << position() << " from " << standing;
    ASSERT_TRUE(server.start()) << "the test's own sound server did not start again";
    EXPECT_TRUE(told.empty()) << "the device told a change: " << int(told.front());
    EXPECT_EQ(device->state(), paused ? State::Paused : State::Playing);
    const int64_t back = position();
    EXPECT_GE(back, standing);
    EXPECT_LT(back, standing + 2000);

    SinkRecording recording;
    ASSERT_TRUE(recording.start(QStringLiteral("quorin_test"))) << "parecord records nothing";
    if (paused) {
      EXPECT_EQ(position(), standing);
      device->pauseToggle();
    }
    // What is left of the medium is heard, from where it stood.
    ASSERT_TRUE(waitUntil([&] { return position() >= back + 1500; }, kWaitMs)) << position() << " from " << back;
    EXPECT_TRUE(waitUntil(
        [&] {
          const auto s = recording.soundStretches(100);
          return !s.empty() && recording.windows() - s.front().first > 120;
        },
        kWaitMs))
        << "no second of sound reached the sink after the restart";
    recording.stop();
    const auto heard = recording.soundStretches(100);
    ASSERT_FALSE(heard.empty());
    EXPECT_NEAR(recording.frequency(heard.front(), MediaFixtures::folder() + QStringLiteral("/restart.raw")).value_or(0),
                440.0, 22.0);
    EXPECT_EQ(device->state(), State::Playing);
    device->setStateListener(nullptr);
    device->close();
  }
}
