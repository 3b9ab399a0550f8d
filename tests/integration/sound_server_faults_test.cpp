// Playback while the sound server fails: a server of the test's own is left
// without sinks under the real media device.

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <thread>

#include "platform/errors.h"
#include "platform/media_device_factory.h"
#include "support/media_fixtures.h"
#include "support/own_sound_server.h"
#include "support/run_tool.h"
#include "support/sink_recording.h"

#include <sys/types.h>

namespace {

using State = MediaDevice::State;
constexpr int kOpenTimeoutMs = 3000;
constexpr int kWaitMs = 15000;

// Continues a stopped server once a generous limit has passed, so that a
// thread held by it comes back and the test can fail instead of hanging.
class Watchdog {
 public:
  Watchdog(std::vector<pid_t> stopped, int limitMs) {
    thread_ = std::thread([this, limitMs, stopped = std::move(stopped)] {
      std::unique_lock lock(mutex_);
      if (!cancel_.wait_for(lock, std::chrono::milliseconds(limitMs), [this] { return cancelled_; })) {
        fired_ = true;
        for (pid_t pid : stopped) ::kill(pid, SIGCONT);
      }
    });
  }
  ~Watchdog() {
    {
      std::lock_guard lock(mutex_);
      cancelled_ = true;
    }
    cancel_.notify_all();
    thread_.join();
  }
  bool fired() const { return fired_; }

 private:
  std::mutex mutex_;
  std::condition_variable cancel_;
  bool cancelled_ = false;
  std::atomic<bool> fired_{false};
  std::thread thread_;
};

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
    EXPECT_TRUE(threw);
    EXPECT_FALSE(device->isOpen());
    EXPECT_TRUE(answers());
    device->setStateListener(nullptr);
    device->close();
  }
}
