// SPDX-License-Identifier: GPL-3.0-or-later
// The longest time the GUI thread does not answer while the program does one
// thing: a thread of the benchmark's own posts a call to the GUI thread, waits
// for it to run, and posts the next at once; the longest of those round trips
// while the thing runs is the figure (the manual time of each repetition).
// - BM_Load65535: reading a 65,535-entry list into both lists, then a second
//   of the event loop (what the load leaves for later runs there);
// - BM_Sort65535: sorting those entries by paths;
// - BM_Save65535: writing them to a list file;
// - BM_OpenRandomBytesMp3: playing an entry of random bytes named .mp3, until
//   its open has failed;
// - BM_NextWithTheSoundServerStopped/<kind>: a Next from an entry that plays
//   (m4a through libmpv, mp3 through the sound device) while the sound server
//   is stopped with SIGSTOP, until the next entry's open has failed at its
//   time-out (10 s); a GUI thread that waits on the server is let go after
//   30 s. Needs scripts/with-test-services and the tests' support library (a
//   sound server of the benchmark's own).
// Goal: at most 100 ms each. The mixer is a quiet one of the benchmark's own.

#include <benchmark/benchmark.h>

#include "bench_support.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "app/main_window.h"
#include "app/quorin_app.h"
#include "playlist/list_box.h"
#include "playlist/playlist_model.h"
#include "playlist/playlist_window.h"
#ifdef QUORIN_OWN_SOUND_SERVER
#include "support/own_sound_server.h"
#endif

namespace {

// Posts a call to the GUI thread, one at a time, and keeps the longest wait.
class StallProbe {
 public:
  explicit StallProbe(QObject* guiObject) : gui_(guiObject) {
    thread_ = std::thread([this] { run(); });
  }
  ~StallProbe() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }
  // From now on the longest wait counts.
  void reset() { longestNs_ = 0; }
  double longestMs() const { return double(longestNs_.load()) / 1e6; }

 private:
  void run() {
    QElapsedTimer clock;
    clock.start();
    std::unique_lock lock(mutex_);
    while (!stop_) {
      answered_ = false;
      const qint64 sent = clock.nsecsElapsed();
      QMetaObject::invokeMethod(
          gui_,
          [this] {
            std::lock_guard answer(mutex_);
            answered_ = true;
            wake_.notify_all();
          },
          Qt::QueuedConnection);
      wake_.wait(lock, [this] { return answered_ || stop_; });
      const qint64 waited = clock.nsecsElapsed() - sent;
      if (waited > longestNs_) longestNs_ = waited;
      // The next call a millisecond later: the GUI thread is not kept busy.
      wake_.wait_for(lock, std::chrono::milliseconds(1), [this] { return stop_; });
    }
  }

  QObject* gui_;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool answered_ = false;
  bool stop_ = false;
  std::atomic<qint64> longestNs_{0};
};

// Runs the event loop for ms, as the program's own loop would.
void turnEventLoop(int ms) {
  QDeadlineTimer deadline(ms);
  while (!deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

struct Program {
  Program() {
    services = std::make_unique<bench::QuietServices<>>();
    services->services.settingsFolder = dir.path();
    // A media argument keeps the start from reading settings; it does not exist.
    app = std::make_unique<QuorinApp>(services->services, QStringList{dir.filePath(QStringLiteral("none.wav"))});
    app->createWindows();
    turnEventLoop(200);
  }
  TForm1& f1() { return *app->Form1; }
  TForm2& f2() { return *app->Form2; }

  QTemporaryDir dir;
  std::unique_ptr<bench::QuietServices<>> services;
  std::unique_ptr<QuorinApp> app;
};

QString bigListFile(const QTemporaryDir& dir) {
  const QString path = dir.filePath(QStringLiteral("big.qrl"));
  QByteArray bytes;
  for (int i = 0; i < 65535; ++i) bytes += (bench::musicPath(i) + QStringLiteral("//") + bench::musicDescription(i)).toUtf8() + "\r\n";
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) bench::fail("cannot write the list");
  return path;
}

template <typename Action>
void measure(benchmark::State& state, Program& program, Action action, int settleMs = 0) {
  StallProbe probe(program.app->Form1);
  turnEventLoop(50);
  probe.reset();
  QElapsedTimer clock;
  clock.start();
  action();
  state.counters["action_ms"] = double(clock.elapsed());  // how long the thing itself ran
  // The call posted during the last stall is answered here.
  turnEventLoop(std::max(settleMs, 50));
  state.SetIterationTime(probe.longestMs() / 1000.0);
}

void BM_Load65535(benchmark::State& state) {
  Program program;
  const QString list = bigListFile(program.dir);
  for (auto _ : state) {
    program.f2().Playlist->clear();
    turnEventLoop(1200);
    measure(state, program, [&] { program.f2().ReadPlaylistFile(list); }, 1000);
    if (program.f2().entryCount() != 65535) bench::fail("the list did not load");
  }
}

void BM_Sort65535(benchmark::State& state) {
  Program program;
  const QString list = bigListFile(program.dir);
  program.f2().ReadPlaylistFile(list);
  turnEventLoop(1200);
  for (auto _ : state) measure(state, program, [&] { program.f2().SpeedButton13Click(); }, 200);
}

void BM_Save65535(benchmark::State& state) {
  Program program;
  const QString list = bigListFile(program.dir);
  program.f2().ReadPlaylistFile(list);
  turnEventLoop(1200);
  const QString saved = program.dir.filePath(QStringLiteral("saved.qrl"));
  for (auto _ : state) measure(state, program, [&] { program.f2().WritePlaylistFile(saved); }, 200);
}

void BM_OpenRandomBytesMp3(benchmark::State& state) {
  Program program;
  const QString noise = program.dir.filePath(QStringLiteral("noise.mp3"));
  {
    QByteArray bytes(4 << 20, '\0');
    QRandomGenerator random(23);
    random.fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
    QFile file(noise);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) bench::fail("cannot write the noise");
  }
  program.f2().Playlist->setEntries({noise}, {QStringLiteral("noise")});
  // libmpv in, as after the first medium of a run.
  program.services->media->prepare();
  turnEventLoop(500);
  for (auto _ : state) {
    measure(state, program, [&] {
      program.f2().ListBox1->selectRows({0});
      program.f1().SpeedButton8Click();
    });
    if (program.services->media->isOpen()) bench::fail("random bytes opened");
  }
}
BENCHMARK(BM_Load65535)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_Sort65535)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_Save65535)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_OpenRandomBytesMp3)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

#ifdef QUORIN_OWN_SOUND_SERVER
QString tone(const QTemporaryDir& dir, const QString& name, int seconds) {
  const QString path = dir.filePath(name);
  const QString sine = QStringLiteral("sine=frequency=440:duration=%1:sample_rate=44100").arg(seconds);
  QProcess::execute(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"),
                                               QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), sine,
                                               path});
  if (!QFile::exists(path)) bench::fail("ffmpeg made no tone");
  return path;
}

void BM_NextWithTheSoundServerStopped(benchmark::State& state, const char* kind) {
  if (qEnvironmentVariableIsEmpty("PULSE_SERVER")) bench::fail("needs scripts/with-test-services");
  OwnSoundServer server;
  if (!server.start()) bench::fail("the benchmark's own sound server did not start");
  const QByteArray shared = qgetenv("PULSE_SERVER");
  qputenv("PULSE_SERVER", server.address());
  {
    Program program;
    const QString ext = QString::fromLatin1(kind);
    const QStringList files{tone(program.dir, QStringLiteral("first.") + ext, 60),
                            tone(program.dir, QStringLiteral("second.") + ext, 60)};
    program.f2().Playlist->setEntries(files, {QStringLiteral("first"), QStringLiteral("second")});
    for (auto _ : state) {
      program.f2().ListBox1->selectRows({0});
      program.f1().SpeedButton8Click();
      QDeadlineTimer playing(10000);
      while (!playing.hasExpired() && !(program.services->media->isOpen() && program.services->media->position() > 300))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      if (playing.hasExpired()) bench::fail("the first entry did not play");
      server.freeze();
      // Should the GUI thread wait on the server, the server goes on after
      // 30 s, and that is the figure.
      std::mutex mutex;
      std::condition_variable done;
      bool finished = false;
      std::thread watchdog([&] {
        std::unique_lock lock(mutex);
        if (!done.wait_for(lock, std::chrono::seconds(30), [&] { return finished; })) server.thaw();
      });
      measure(state, program, [&] {
        program.f1().SpeedButton5Click();
        {
          std::lock_guard lock(mutex);
          finished = true;
        }
        done.notify_all();
      });
      watchdog.join();
      state.counters["next_opened"] = program.services->media->isOpen() ? 1 : 0;
      server.thaw();
      program.f1().StopPlayback();
      turnEventLoop(2000);
    }
  }
  qputenv("PULSE_SERVER", shared);
}
BENCHMARK_CAPTURE(BM_NextWithTheSoundServerStopped, m4a, "m4a")
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK_CAPTURE(BM_NextWithTheSoundServerStopped, mp3, "mp3")
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
#endif

}  // namespace

int main(int argc, char** argv) { return bench::run(argc, argv, bench::Kind::Windows); }
