// SPDX-License-Identifier: GPL-3.0-or-later
// The system mixer across an outage of the sound server: a server of the
// benchmark's own (scripts/test-sound-server) is stopped, kept away for the
// given milliseconds and started again on the same socket. Reports how long
// after the server is ready again the mixer is open once more (back_s; 0
// when it opened before the start script called the server ready),
// and how long the mixer takes to close while the server is away after it was
// lost (close_ms), as the program's end does then.
// Run under scripts/with-test-services, which gives the sound server's kind.

#include <benchmark/benchmark.h>

#include "bench_support.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QThread>
#include <memory>

#include "platform/mixer/alsa_mixer.h"
#include "support/own_sound_server.h"

namespace {

constexpr int kServerWaitMs = 30000;

// Runs the event loop (the mixer's notifiers and retries) until done or the time is up.
template <typename Done>
bool spinUntil(Done done, int timeoutMs) {
  QDeadlineTimer deadline(timeoutMs);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::sendPostedEvents();
    QThread::msleep(2);
  }
  return true;
}

void BM_MixerOutage(benchmark::State& state) {
  const int outageMs = int(state.range(0));
  OwnSoundServer server;
  if (!server.start()) {
    state.SkipWithError("the benchmark's own sound server did not start");
    return;
  }
  const OwnSoundServer::Use use(server);
  double backS = 0, closeMs = 0;
  for (auto _ : state) {
    auto mixer = std::make_unique<AlsaMixer>();
    if (mixer->destinationCount() != 1) {
      state.SkipWithError("the mixer did not open the server's Master");
      break;
    }
    server.stop();
    if (!spinUntil([&] { return !mixer->isConnected(); }, kServerWaitMs)) {
      state.SkipWithError("the mixer never saw the server go");
      break;
    }
    QElapsedTimer away;
    away.start();
    spinUntil([&] { return away.elapsed() >= outageMs; }, outageMs + 1000);
    if (!server.start()) {
      state.SkipWithError("the sound server did not start again");
      break;
    }
    QElapsedTimer back;
    back.start();
    const bool connected = mixer->isConnected();
    if (!connected && !spinUntil([&] { return mixer->isConnected(); }, kServerWaitMs)) {
      state.SkipWithError("the mixer did not open the server again");
      break;
    }
    backS = connected ? 0 : double(back.elapsed()) / 1000;

    // Lost once more and closed while the server is away.
    server.stop();
    spinUntil([&] { return !mixer->isConnected(); }, kServerWaitMs);
    spinUntil([&] { return mixer->failedReopenings() >= 2; }, kServerWaitMs);
    QElapsedTimer closing;
    closing.start();
    mixer.reset();
    closeMs = double(closing.nsecsElapsed()) / 1e6;
    server.start();
  }
  state.counters["back_s"] = backS;
  state.counters["close_ms"] = closeMs;
}
BENCHMARK(BM_MixerOutage)->Arg(300)->Arg(3000)->Arg(30000)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) { return bench::run(argc, argv, bench::Kind::Console); }
