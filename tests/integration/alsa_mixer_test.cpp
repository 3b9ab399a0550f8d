// SPDX-License-Identifier: GPL-3.0-or-later
// The real ALSA mixer against the private sound server that the test
// command starts (PULSE_SERVER: PulseAudio, or pipewire-pulse on PipeWire).
// ALSA's "default" control device is that server's mixer through the pulse
// plugin. Tests run in parallel, so each test that changes volumes does it on
// a null sink of its own, reached as the plugin's device "pulse:<sink>", or on
// a sound server of its own.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

#include "app/main_window.h"
#include "app/quorin_app.h"
#include "platform/mixer/alsa_mixer.h"
#include "support/own_sound_server.h"
#include "support/run_tool.h"
#include "support/sink_recording.h"
#include "support/test_bed.h"

namespace {

using mixer_levels::levelFromRaw;
using mixer_levels::rawFromLevel;

constexpr long kPulseMax = 65536;  // PA_VOLUME_NORM, the top of the plugin's range
constexpr int kEventWaitMs = 5000;
// Longer than the event wait, because it covers a whole server starting or ending.
constexpr int kServerWaitMs = 20000;

// Shared by the pactl helpers below, so a test has to set it before it calls one of them: the
// fixture does so in SetUp, the restart test in its body.
QString currentSink;  // the running test's own sink

QString sink() { return currentSink; }

// The environment is read at each call, so a test that changes PULSE_SERVER with qputenv also
// redirects the pactl calls after it. Error output is kept apart so that it cannot mix with the
// text the callers parse. A failing command marks the test as failed but still returns its output.
QString pactl(const QStringList& arguments) {
  const ToolResult r =
      runTool(QStringLiteral("pactl"), arguments, 10000, QProcessEnvironment::systemEnvironment(), ToolOutput::Apart);
  EXPECT_EQ(r.exitCode, 0) << arguments.join(QLatin1Char(' ')).toStdString() << ": "
                           << (r.failure.isEmpty() ? r.err : r.failure).toStdString();
  return r.out;
}

// The sink's raw volume on its two channels, as the server reports it.
std::pair<long, long> sinkVolume() {
  const QString out = pactl({QStringLiteral("get-sink-volume"), sink()});
  // Takes the raw number after each channel name: "front-left: 32768 / 50%" gives 32768. Without a
  // match the captures are empty and both volumes become 0, after the expectation below has
  // already failed the test.
  const QRegularExpression left(QStringLiteral("front-left: (\\d+)")), right(QStringLiteral("front-right: (\\d+)"));
  const auto l = left.match(out), r = right.match(out);
  EXPECT_TRUE(l.hasMatch() && r.hasMatch()) << out.toStdString();
  return {l.captured(1).toLong(), r.captured(1).toLong()};
}

bool sinkMuted() { return pactl({QStringLiteral("get-sink-mute"), sink()}).contains(QStringLiteral("yes")); }

void setSinkVolume(const QString& volume) { pactl({QStringLiteral("set-sink-volume"), sink(), volume}); }

TEST(AlsaMixer, ADeviceThatDoesNotOpenCountsAsNoMixer) {
  AlsaMixer mixer({QStringLiteral("quorin_no_such_device")});
  EXPECT_EQ(mixer.deviceCount(), 0);
  EXPECT_EQ(mixer.destinationCount(), 0);
  EXPECT_EQ(mixer.destinationName(0), QString());
  EXPECT_EQ(mixer.sourceCount(0), 0);
  // As a source, -1 means the destination's own line, while 0 and up count its sources. A left
  // level of -1 in the answer means that there is no volume to read.
  EXPECT_EQ(mixer.readVolume(0, -1).left, -1);
  EXPECT_EQ(mixer.readVolume(0, 2).left, -1);
  mixer.setVolume(0, -1, 100, -1, false);  // nothing to set, and no crash
  EXPECT_EQ(mixer.openDeviceName(), QString());
}

class AlsaMixerOnPulse : public ::testing::Test {
 protected:
  // The sink must exist before its name is known, and currentSink must be set before the helpers
  // can reach it. Each test then starts from 50% and unmuted. A skip or a fatal failure here keeps
  // the test body from running.
  void SetUp() override {
    if (qEnvironmentVariableIsEmpty("PULSE_SERVER")) GTEST_SKIP() << "needs the test services' PulseAudio server";
    sink_ = std::make_unique<PrivateSink>();
    ASSERT_TRUE(sink_->loaded());
    currentSink = sink_->name();
    setSinkVolume(QStringLiteral("50%"));
    pactl({QStringLiteral("set-sink-mute"), sink(), QStringLiteral("0")});
  }
  // After a skipped SetUp the pointer is still null, and reset() does nothing.
  void TearDown() override { sink_.reset(); }

  // Built at each call, since the sink's name is known only once SetUp has run.
  static QStringList device() { return {QStringLiteral("pulse:") + sink()}; }

 private:
  std::unique_ptr<PrivateSink> sink_;
};

TEST_F(AlsaMixerOnPulse, TheDefaultDeviceIsTheServersMixer) {
  AlsaMixer mixer;
  EXPECT_EQ(mixer.openDeviceName(), QStringLiteral("default"));
  EXPECT_GE(mixer.deviceCount(), 1);
  ASSERT_EQ(mixer.destinationCount(), 1);
  EXPECT_EQ(mixer.destinationName(0), QStringLiteral("Master"));
  for (int s = 0; s < mixer.sourceCount(0); ++s) EXPECT_LE(mixer.sourceName(0, s).size(), 63);

  const MixerVolume v = mixer.readVolume(0, -1);
  EXPECT_FALSE(v.volumeDisabled);
  EXPECT_FALSE(v.muteDisabled);
  // Nothing here ties the default device to the fixture's own sink, so the level is checked for
  // its range and not against sinkVolume().
  EXPECT_GE(v.left, 0);
  EXPECT_LE(v.left, 65535);
  // Lines that do not exist have no volume.
  EXPECT_EQ(mixer.readVolume(0, mixer.sourceCount(0)).left, -1);
  // The only destination is 0, as asserted above, so 1 is the first that does not exist.
  EXPECT_EQ(mixer.readVolume(1, -1).left, -1);
}

TEST_F(AlsaMixerOnPulse, ReadsTheSinksLevel) {
  AlsaMixer mixer(device());
  ASSERT_EQ(mixer.destinationName(0), QStringLiteral("Master"));
  const MixerVolume v = mixer.readVolume(0, -1);
  EXPECT_FALSE(v.mute);
  // SetUp's 50% is raw 32768 of 65536. The expected level goes through the same conversion, so the
  // test does not depend on how it rounds.
  EXPECT_EQ(v.left, levelFromRaw(sinkVolume().first, 0, kPulseMax));
  EXPECT_EQ(v.right, v.left);
}

TEST_F(AlsaMixerOnPulse, ALevelSetIsReadBackAndReachesTheServer) {
  struct Case {
    int left, right;
    bool mute;
  } cases[] = {{30000, -1, false}, {65535, 1000, false}, {0, 0, true}, {12345, 54321, false}, {65535, -1, false}};
  AlsaMixer mixer(device());
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.left) + "/" + std::to_string(c.right) + (c.mute ? " muted" : ""));
    // A right level of -1 means one level for both channels: 30000/-1 has to read back as
    // 30000/30000.
    const int right = c.right < 0 ? c.left : c.right;
    mixer.setVolume(0, -1, c.left, c.right, c.mute);
    const MixerVolume v = mixer.readVolume(0, -1);
    // The level must come back exactly, not nearly. The raw range 0 to 65536 has one step more
    // than the levels 0 to 65535, so each level can have a raw value of its own.
    EXPECT_EQ(v.left, c.left);
    EXPECT_EQ(v.right, right);
    EXPECT_EQ(v.mute, c.mute);
    // pactl asks the server itself, so a mixer that merely remembered the values it was given
    // would fail here.
    EXPECT_EQ(sinkVolume(), std::make_pair(rawFromLevel(c.left, 0, kPulseMax), rawFromLevel(right, 0, kPulseMax)));
    EXPECT_EQ(sinkMuted(), c.mute);
  }
}

TEST_F(AlsaMixerOnPulse, ChangesFromOutsideRaiseTheCallback) {
  AlsaMixer mixer(device());
  int changes = 0;
  mixer.setControlChangeHandler([&] { ++changes; });
  ASSERT_EQ(mixer.destinationCount(), 1);

  struct Case {
    const char* volume;
    bool mute;
  } cases[] = {{"40%", false}, {"150%", false}, {"10%", true}, {"10%", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.volume) + (c.mute ? " muted" : ""));
    // Reset before the server is touched, so that no notification of this case is lost from the
    // count.
    changes = 0;
    setSinkVolume(QString::fromLatin1(c.volume));
    pactl({QStringLiteral("set-sink-mute"), sink(), c.mute ? QStringLiteral("1") : QStringLiteral("0")});
    const long raw = sinkVolume().first;
    // 150% is raw 98304, beyond kPulseMax, and is expected as 65535.
    const int expected = levelFromRaw(raw, 0, kPulseMax);  // above 100 % reads as the top
    // qWaitFor keeps the event loop running while it waits. Volume and mute are set by two
    // commands, so the condition holds out until both have arrived.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          const MixerVolume v = mixer.readVolume(0, -1);
          return changes > 0 && v.left == expected && v.mute == c.mute;
        },
        kEventWaitMs))
        << "changes " << changes << ", level " << mixer.readVolume(0, -1).left << " for raw " << raw;
  }
}

TEST_F(AlsaMixerOnPulse, TheVolumeBarFollowsTheServerAndSetsIt) {
  TestBed bed;
  bed.writeZeroSettingsFile();
  AlsaMixer mixer(device());
  // Everything comes from the test bed except the mixer, which is the real one on this test's
  // sink. The values are matched by position, so their order must follow the members of Services.
  Services services{bed.dialogs,   bed.errors, bed.media, mixer,   bed.files, bed.settingsFiles, bed.sleeper,
                    bed.trayIcons, bed.urls,   nullptr,   nullptr, bed.services->settingsFolder,
                    bed.services->programPath};
  QuorinApp app(services, {});
  ASSERT_TRUE(app.createWindows());
  QSlider* bar = app.Form1->TrackBar2;
  ASSERT_TRUE(bar->isEnabled());
  EXPECT_EQ(app.Form1->ComboBox1->itemText(0), QStringLiteral("Master"));
  // The slider runs against the level: 0 is full volume and 65535 is silence.
  EXPECT_EQ(bar->value(), 65535 - levelFromRaw(sinkVolume().first, 0, kPulseMax));

  // Another program lowers the volume: the bar moves down.
  setSinkVolume(QStringLiteral("25%"));
  // The expected level is taken from what the server reports, not worked out from the 25%.
  const int level = levelFromRaw(sinkVolume().first, 0, kPulseMax);
  ASSERT_TRUE(QTest::qWaitFor([&] { return bar->value() == 65535 - level; }, kEventWaitMs)) << bar->value();
  EXPECT_EQ(sinkVolume().first, sinkVolume().second);

  // The user drags the bar: the server's volume follows, unmuted.
  pactl({QStringLiteral("set-sink-mute"), sink(), QStringLiteral("1")});
  // The mixer has to know of the mute before the bar moves, so that the move starts from a muted
  // line.
  ASSERT_TRUE(QTest::qWaitFor([&] { return mixer.readVolume(0, -1).mute; }, kEventWaitMs));
  // Slider value 15535 stands for level 50000. The server is asked right afterwards without a
  // wait, because setValue signals its change before it returns.
  bar->setValue(65535 - 50000);
  EXPECT_EQ(sinkVolume(), std::make_pair(rawFromLevel(50000, 0, kPulseMax), rawFromLevel(50000, 0, kPulseMax)));
  EXPECT_FALSE(sinkMuted());
  EXPECT_TRUE(bed.dialogs.allShown());
}

// The server is stopped and started again on the same socket, once the mixer
// has failed to open it again `failedTriesWhileAway` times (0: at once, inside
// the retry interval): the bar goes off and comes back following the new server.
void restartTheServerUnderTheBar(int failedTriesWhileAway) {
  if (qEnvironmentVariableIsEmpty("PULSE_SERVER")) GTEST_SKIP() << "needs the test services' sound server";
  OwnSoundServer server;
  ASSERT_TRUE(server.start()) << "the test's own sound server did not start";
  // This process (its mixer and pactl) talks to that server only.
  const QByteArray shared = qgetenv("PULSE_SERVER");
  qputenv("PULSE_SERVER", server.address());
  currentSink = QStringLiteral("quorin_test");
  setSinkVolume(QStringLiteral("50%"));

  {
    TestBed bed;
    bed.writeZeroSettingsFile();
    AlsaMixer mixer;  // "default", as the program opens it
    Services services{bed.dialogs, bed.errors, bed.media, mixer, bed.files, bed.settingsFiles, bed.sleeper, bed.trayIcons, bed.urls,
                      nullptr,     nullptr,    bed.services->settingsFolder, bed.services->programPath};
    QuorinApp app(services, {});
    ASSERT_TRUE(app.createWindows());
    QSlider* bar = app.Form1->TrackBar2;
    ASSERT_TRUE(bar->isEnabled());
    ASSERT_EQ(mixer.openDeviceName(), QStringLiteral("default"));
    EXPECT_EQ(bar->value(), 65535 - levelFromRaw(sinkVolume().first, 0, kPulseMax));

    server.stop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !bar->isEnabled(); }, kServerWaitMs)) << "the bar stays on";
    EXPECT_FALSE(mixer.isConnected());
    // Each try comes a second after the last.
    ASSERT_TRUE(QTest::qWaitFor([&] { return mixer.failedReopenings() >= failedTriesWhileAway; },
                                kServerWaitMs + 1000 * failedTriesWhileAway))
        << mixer.failedReopenings() << " failed tries";

    ASSERT_TRUE(server.start()) << "the test's own sound server did not start again";
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->isEnabled(); }, kServerWaitMs)) << "the bar stays off";
    EXPECT_TRUE(mixer.isConnected());
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->value() == 65535 - levelFromRaw(sinkVolume().first, 0, kPulseMax); },
                                kEventWaitMs))
        << bar->value() << " for the server's " << sinkVolume().first;

    // Changes from outside are followed again, and the bar sets the new server.
    setSinkVolume(QStringLiteral("30%"));
    const int level = levelFromRaw(sinkVolume().first, 0, kPulseMax);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->value() == 65535 - level; }, kEventWaitMs)) << bar->value();
    bar->setValue(65535 - 40000);
    EXPECT_EQ(sinkVolume(), std::make_pair(rawFromLevel(40000, 0, kPulseMax), rawFromLevel(40000, 0, kPulseMax)));
    EXPECT_TRUE(bed.dialogs.allShown());
  }
  qputenv("PULSE_SERVER", shared);
}

TEST(AlsaMixerServerRestart, TheBarIsOffWhileTheServerIsGoneAndFollowsItAgainOnceItIsBack) {
  restartTheServerUnderTheBar(0);
}

// A try made while no server ran must not keep the mixer from the server
// that comes afterwards.
TEST(AlsaMixerServerRestart, TheBarComesBackAfterTheServerWasAwayLongerThanTheRetryInterval) {
  restartTheServerUnderTheBar(1);
}

}  // namespace
