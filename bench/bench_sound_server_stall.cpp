// SPDX-License-Identifier: GPL-3.0-or-later
// The longest call of the GUI thread into the media device while the sound
// server fails; each is time the window does not answer. Goal: 100 ms.
// - BM_NextWithTheServerStopped: a medium plays, the server is stopped
//   (SIGSTOP), then a Next (close, open, play) and the position reads of the
//   50 ms tick until the open has failed; the server goes on afterwards.
// - BM_PlayingThroughARestart: a medium plays while the server is ended and
//   started again, position read every 50 ms until the medium has gone on a
//   second from where it stood; server_back_to_going_on_ms is from the
//   server's being back to the position's moving on, into the restarted
//   server's idle null sink (whose own latency is in it).
// Needs scripts/with-test-services and the tests' support library: the
// server stopped and restarted is the benchmark's own.

#include <benchmark/benchmark.h>

#include "bench_support.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTest>
#include <algorithm>

#include "platform/errors.h"
#include "platform/media/media_device_factory.h"
#include "support/media_fixtures.h"
#include "support/own_sound_server.h"

namespace {

using State = MediaDevice::State;

OwnSoundServer& server() {
  static OwnSoundServer own;  // ended with the run
  static const bool started = own.start();
  if (!started) bench::fail("the benchmark's own sound server did not start");
  return own;
}

// Runs one call into the device and keeps the longest.
class Longest {
 public:
  template <class F>
  auto operator()(F&& call) {
    QElapsedTimer timer;
    timer.start();
    struct Keep {
      QElapsedTimer& timer;
      qint64& longest;
      ~Keep() { longest = std::max(longest, timer.nsecsElapsed()); }
    } keep{timer, longestNs};
    return call();
  }
  double ms() const { return double(longestNs) / 1e6; }
  qint64 longestNs = 0;
};

std::unique_ptr<SwitchingMediaDevice> makeDevice() {
  MediaDeviceOptions options;  // the program's own outputs and time-out
  options.videoOutput = QStringLiteral("null");
  auto device = createMediaDevice(options);
  device->setAutoRewind(false);
  device->prepare();
  return device;
}

// Reads the position as the tick does until done holds or the time is up.
template <class Done>
void tickUntil(Longest& longest, MediaDevice& device, Done done, int timeoutMs) {
  QElapsedTimer waited;
  waited.start();
  while (!done() && waited.elapsed() < timeoutMs) {
    if (device.isOpen()) longest([&] { return device.position(); });
    QTest::qWait(50);
  }
  if (!done()) bench::fail("the device did not get there in time");
}

void BM_NextWithTheServerStopped(benchmark::State& state) {
  if (!qEnvironmentVariableIsSet("PULSE_SERVER")) bench::fail("needs scripts/with-test-services");
  OwnSoundServer::Use use(server());
  const QString first = MediaFixtures::tone(30.0, 440, QStringLiteral("wav"));
  const QString second = MediaFixtures::tone(30.0, 660, QStringLiteral("flac"));
  for (auto _ : state) {
    auto device = makeDevice();
    device->open(first);
    device->play();
    Longest none;
    tickUntil(none, *device, [&] { return device->position() >= 300; }, 10000);
    server().freeze();
    Longest longest;
    longest([&] { device->close(); });
    bool opened = true;
    try {
      longest([&] { device->open(second); });
      longest([&] { device->play(); });
    } catch (const QuorinError&) {
      opened = false;
    }
    if (opened) tickUntil(longest, *device, [&] { return device->state() == State::Failed; }, 60000);
    server().thaw();
    state.SetIterationTime(longest.ms() / 1000.0);
    state.counters["longest_call_ms"] = longest.ms();
  }
}
BENCHMARK(BM_NextWithTheServerStopped)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

void BM_PlayingThroughARestart(benchmark::State& state) {
  if (!qEnvironmentVariableIsSet("PULSE_SERVER")) bench::fail("needs scripts/with-test-services");
  OwnSoundServer::Use use(server());
  const QString tone = MediaFixtures::tone(60.0, 440, QStringLiteral("wav"));
  for (auto _ : state) {
    auto device = makeDevice();
    device->open(tone);
    device->play();
    Longest longest;
    tickUntil(longest, *device, [&] { return device->position() >= 1000; }, 10000);
    server().stop();
    // The device hears of the loss through its queue.
    for (int i = 0; i < 10; ++i) {
      longest([&] { return device->position(); });
      QTest::qWait(50);
    }
    const int64_t standing = longest([&] { return device->position(); });
    if (!server().start()) bench::fail("the benchmark's own sound server did not start again");
    QElapsedTimer back;
    back.start();
    tickUntil(longest, *device, [&] { return device->position() > standing + 50; }, 20000);
    const qint64 goesOnMs = back.elapsed();
    tickUntil(longest, *device, [&] { return device->position() >= standing + 1000; }, 20000);
    state.SetIterationTime(longest.ms() / 1000.0);
    state.counters["longest_call_ms"] = longest.ms();
    state.counters["server_back_to_going_on_ms"] = double(goesOnMs);
  }
}
BENCHMARK(BM_PlayingThroughARestart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

}  // namespace

int main(int argc, char** argv) { return bench::run(argc, argv, bench::Kind::Windows); }
