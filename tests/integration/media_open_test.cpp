// SPDX-License-Identifier: GPL-3.0-or-later
// Opening a medium on the real devices keeps the thread's event loop going:
// a file libmpv probes for seconds, a sound server that hangs.

#include <gtest/gtest.h>

#include <QProcess>
#include <QRandomGenerator>
#include <QTimer>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/errors.h"
#include "platform/media/media_device.h"
#include "platform/media/media_device_factory.h"
#include "support/device_checks.h"
#include "support/media_fixtures.h"
#include "support/own_sound_server.h"

namespace {

MediaDeviceOptions options(const QString& audioOutput, int openTimeoutMs) {
  MediaDeviceOptions o;
  o.audioOutput = audioOutput;
  o.videoOutput = QStringLiteral("null");
  o.openTimeoutMs = openTimeoutMs;
  return o;
}

// Random bytes named .mp3: neither libsndfile nor libmpv finds a format in
// them, libmpv only after probing for a while.
QString randomBytesMp3() {
  QRandomGenerator random(23);
  QByteArray bytes(4 << 20, '\0');
  random.fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
  return MediaFixtures::file(QStringLiteral("open/noise.mp3"), bytes);
}

// Counts the ticks of a 10 ms timer that come while `during` is set.
struct Answers {
  Answers() {
    QObject::connect(&timer, &QTimer::timeout, [this] {
      if (during) ++count;
    });
    timer.start(10);
  }
  QTimer timer;
  bool during = false;
  int count = 0;
};

}  // namespace

TEST(MediaDeviceOpen, TheEventLoopAnswersWhileLibmpvProbesAFileThatIsNoMedium) {
  auto device = createMediaDevice(options(QStringLiteral("null"), 20000));
  const QString noise = randomBytesMp3();
  Answers answers;
  bool queuedCallRan = false;
  QMetaObject::invokeMethod(&answers.timer, [&] { queuedCallRan = answers.during; }, Qt::QueuedConnection);
  answers.during = true;
  const QString error = openErrorOf(*device, noise);
  answers.during = false;
  EXPECT_EQ(error, QStringLiteral("The file %1 is not a medium that can be played").arg(noise));
  EXPECT_TRUE(queuedCallRan) << "a queued call waited for the end of the open";
  EXPECT_GT(answers.count, 0) << "no timer tick while the file was probed";
  EXPECT_FALSE(device->isOpen());
}

TEST(MediaDeviceOpen, ACommandDuringAnOpenDoesNotReenterItACloseCancelsIt) {
  auto device = createMediaDevice(options(QStringLiteral("null"), 20000));
  const QString noise = randomBytesMp3();
  const QString tone = MediaFixtures::tone(2.0, 440, QStringLiteral("wav"));
  QString refused;
  bool closed = false;
  QTimer::singleShot(0, [&] {
    refused = openErrorOf(*device, tone);
    device->close();
    closed = true;
  });
  const QString error = openErrorOf(*device, noise);
  ASSERT_TRUE(closed) << "the queued commands did not run during the open";
  EXPECT_EQ(refused, QStringLiteral("The media device is still opening another file"));
  EXPECT_EQ(error, QStringLiteral("Opening %1 was cancelled").arg(noise));
  EXPECT_FALSE(device->isOpen());
  // The device goes on as before.
  ASSERT_EQ(openErrorOf(*device, tone), QString());
  EXPECT_NEAR(double(device->length()), 2000.0, 5.0);
  device->close();
}

// A server stopped with SIGSTOP while a medium plays: a pause, a resume and
// the position read meanwhile wait for nothing, the next open (a Next) keeps
// the event loop going and fails at its time-out, and once the server goes
// on, nothing of the device is left on it.
TEST(MediaDeviceOpen, SoundServerThatHangsFailsTheNextOpenAtItsTimeOutAndLeavesNoStream) {
  if (qEnvironmentVariableIsEmpty("PULSE_SERVER")) GTEST_SKIP() << "needs the test services' sound server";
  OwnSoundServer server;
  ASSERT_TRUE(server.start()) << "the test's own sound server did not start";
  const QByteArray shared = qgetenv("PULSE_SERVER");
  qputenv("PULSE_SERVER", server.address());
  const auto streams = [] {
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sink-inputs")});
    pactl.waitForFinished(10000);
    return pactl.exitCode() == 0 ? pactl.readAllStandardOutput().count('\n') : -1;
  };
  {
    auto device = createMediaDevice(options(QStringLiteral("pulse"), 3000));
    const QString first = MediaFixtures::video(30.0, QStringLiteral("mp4"));
    const QString next = MediaFixtures::video(20.0, QStringLiteral("mp4"));
    ASSERT_EQ(openErrorOf(*device, first), QString());
    device->play();
    ASSERT_TRUE(waitUntil([&] { return device->position() >= 300; }, 10000)) << device->position();

    // Should the open block after all, the server goes on in the end, so the
    // test fails instead of hanging.
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    server.freeze();
    std::thread watchdog([&] {
      std::unique_lock lock(mutex);
      if (!done.wait_for(lock, std::chrono::seconds(60), [&] { return finished; })) server.thaw();
    });
    Answers answers;
    answers.during = true;
    // A pause and a resume meanwhile, and the position read as the timer does.
    device->pauseToggle();
    device->pauseToggle();
    const int64_t stood = device->position();
    waitUntil([&] { return device->position() != stood; }, 200);
    const int answersBeforeTheOpen = answers.count;
    const QString error = openErrorOf(*device, next);
    answers.during = false;
    EXPECT_GT(answersBeforeTheOpen, 0) << "the position waited on the server";
    {
      std::lock_guard lock(mutex);
      finished = true;
    }
    done.notify_all();
    watchdog.join();
    EXPECT_EQ(error, QStringLiteral("Opening %1 took too long").arg(next));
    EXPECT_GT(answers.count, 0) << "the event loop stood while the server hung";
    EXPECT_FALSE(device->isOpen());

    server.thaw();
    EXPECT_TRUE(waitUntil([&] { return streams() == 0; }, 20000)) << streams() << " streams left on the server";
    // The device goes on once the server does.
    ASSERT_EQ(openErrorOf(*device, next), QString());
    device->play();
    EXPECT_TRUE(waitUntil([&] { return device->position() >= 300; }, 10000)) << device->position();
  }
  qputenv("PULSE_SERVER", shared);
}

// A file of a known kind that holds no sound: an empty medium of length 0,
// which plays by standing at its end at once.
TEST(MediaDeviceOpen, AFileThatDecodesToNothingIsAnEmptyMediumOfLengthZero) {
  QProcess sox;
  const QString empty = MediaFixtures::folder() + QStringLiteral("/open-empty.wav");
  sox.start(QStringLiteral("sox"), {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("44100"), QStringLiteral("-c"),
                                    QStringLiteral("2"), QStringLiteral("-b"), QStringLiteral("16"), empty,
                                    QStringLiteral("trim"), QStringLiteral("0"), QStringLiteral("0")});
  ASSERT_TRUE(sox.waitForFinished(10000) && sox.exitCode() == 0) << "sox made no empty wav";
  for (const QString& audioOutput : {QStringLiteral("null"), QStringLiteral("pulse")}) {
    SCOPED_TRACE(audioOutput.toStdString());
    if (audioOutput == QLatin1String("pulse") && qEnvironmentVariableIsEmpty("PULSE_SERVER")) continue;
    auto device = createMediaDevice(options(audioOutput, 10000));
    device->setAutoRewind(false);
    ASSERT_EQ(openErrorOf(*device, empty), QString());
    EXPECT_EQ(device->length(), 0);
    EXPECT_EQ(device->position(), 0);
    device->play();
    EXPECT_EQ(device->position(), 0);
    EXPECT_EQ(device->state(), MediaDevice::State::Ended);
    device->close();
  }
}
