// SPDX-License-Identifier: GPL-3.0-or-later
// From the end of a medium to the next entry. Two measures:
// - BM_HeardPauseBetweenEntries/<kind>: what the ear gets. Two one-second
//   media of one kind (wav, m4a, mp4 with a picture, MIDI) play one after the
//   other through the real controller, devices and one-second wait into a
//   null sink of the benchmark's own; the figure is the silence between the
//   two sounds in the recording of the sink's monitor. Needs
//   scripts/with-test-services (PulseAudio) and the tests' support library.
// - BM_EndToNextPlayingWithoutTheWait: what the controller and device add to
//   the wait: from the tick that finds the device at its end (the medium sought
//   to its very end) through the stop, the next open and play, until the next
//   medium's position moves, with a wait that returns at once, into a null
//   sink kept running by a stream of zeros.
// Under scripts/with-test-services sound goes to PulseAudio; elsewhere the
// second runs on mpv's null output.

#include <benchmark/benchmark.h>

#include "bench_support.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>
#include <clocale>

#include "app/main_window.h"
#include "playback/playback_controller.h"
#include "app/quorin_app.h"
#include "platform/mixer/audio_mixer.h"
#include "platform/desktop/dialogs.h"
#include "platform/error_guard.h"
#include "platform/files/file_presence.h"
#include "platform/media/media_device.h"
#include "platform/media/media_device_factory.h"
#include "platform/sleeper.h"
#include "platform/desktop/tray_icon.h"
#include "platform/desktop/url_opener.h"
#include "playlist/list_box.h"
#include "playlist/playlist_window.h"
#ifdef QUORIN_SINK_RECORDING
#include "support/media_fixtures.h"
#include "support/sink_recording.h"
#endif
#include <map>

namespace {
using bench::HiddenTrays;
using bench::NoUrls;
using bench::NoWait;
using bench::QuietDialogs;

QString audioOutput() {
  return qEnvironmentVariableIsSet("PULSE_SERVER") ? QStringLiteral("pulse") : QStringLiteral("null");
}

QString makeTone(const QTemporaryDir& dir, int frequency, const QString& kind) {
  const QString path = dir.filePath(QStringLiteral("tone%1.%2").arg(frequency).arg(kind));
  const QString sine = QStringLiteral("sine=frequency=%1:duration=1:sample_rate=44100").arg(frequency);
  QStringList args{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y")};
  if (kind == QLatin1String("wav")) {
    QProcess::execute(QStringLiteral("sox"), {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("44100"),
                                              QStringLiteral("-c"), QStringLiteral("2"), path,
                                              QStringLiteral("synth"), QStringLiteral("1"), QStringLiteral("sine"),
                                              QString::number(frequency)});
    return path;
  }
  if (kind == QLatin1String("m4a")) {
    args << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i") << sine << QStringLiteral("-c:a")
         << QStringLiteral("aac") << path;
  } else if (kind == QLatin1String("mp4")) {
    args << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
         << QStringLiteral("testsrc=size=160x120:rate=25:duration=1") << QStringLiteral("-f") << QStringLiteral("lavfi")
         << QStringLiteral("-i") << sine << QStringLiteral("-c:v") << QStringLiteral("libx264") << QStringLiteral("-pix_fmt")
         << QStringLiteral("yuv420p") << QStringLiteral("-c:a") << QStringLiteral("aac") << QStringLiteral("-shortest") << path;
  } else {
    return QString();
  }
  QProcess::execute(QStringLiteral("ffmpeg"), args);
  return path;
}

// Two one-second media of the kind, made once.
QStringList tones(const QString& kind = QStringLiteral("wav")) {
  static QTemporaryDir dir;
  static std::map<QString, QStringList> made;
  QStringList& files = made[kind];
  if (files.isEmpty()) {
    for (int frequency : {440, 660}) {
#ifdef QUORIN_SINK_RECORDING
      // One note held from the first tick to the end.
      if (kind == QLatin1String("mid")) {
        files << MediaFixtures::heldNoteMidi(1, 1.0);
        continue;
      }
#endif
      files << makeTone(dir, frequency, kind);
    }
  }
  return files;
}

struct Player {
  explicit Player(Sleeper& benchSleeper, const QString& kind = QStringLiteral("wav")) : sleeper(benchSleeper) {
    MediaDeviceOptions options;
    options.audioOutput = audioOutput();
    // QUORIN_VO as the program reads it (set and empty: the program's own
    // choice, a real window under QT_QPA_PLATFORM=xcb); unset: no picture.
    options.videoOutput = qEnvironmentVariableIsSet("QUORIN_VO") ? qEnvironmentVariable("QUORIN_VO") : QStringLiteral("null");
    media = createMediaDevice(options);
    services = std::make_unique<Services>(Services{dialogs, errors, *media, mixer, files, files, sleeper, trays,
                                                   urls, nullptr, nullptr, dir.path(),
                                                   QStringLiteral("/usr/bin/quorin")});
    // A media argument keeps the start from reading settings; it does not exist.
    app = std::make_unique<QuorinApp>(*services, QStringList{dir.filePath(QStringLiteral("none.wav"))});
    app->createWindows();
    const QStringList paths = tones(kind);
    app->Form2->Playlist->setEntries(paths, {QStringLiteral("first"), QStringLiteral("second")});
  }

  // The first entry playing, already at its very end.
  bool atTheEndOfTheFirst() {
    TForm1& f = *app->Form1;
    app->Form2->ListBox1->selectRows({0});
    f.Playback.playEntry(0);
    if (!media->isOpen()) return false;
    media->seek(media->length());
    return true;
  }

  // The tick that finds the end, then the event loop until the next medium
  // moves. tickNs: how long the tick itself took (it returns once play is given).
  bool tickUntilTheNextMoves(const QElapsedTimer& clock, qint64& tickNs) {
    TForm1& f = *app->Form1;
    f.Timer1Timer();
    tickNs = clock.nsecsElapsed();
    if (f.Playback.CurrentIndex() != 1 || !media->isOpen()) return false;
    QDeadlineTimer deadline(5000);
    while (!deadline.hasExpired()) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
      if (media->position() > 0) return true;
    }
    return false;
  }

  QTemporaryDir dir;
  QuietDialogs dialogs;
  ErrorReport errors{dialogs};
  std::unique_ptr<MediaDevice> media;
  bench::QuietMixer mixer;
  LstatFilePresence files;
  Sleeper& sleeper;
  HiddenTrays trays;
  NoUrls urls;
  std::unique_ptr<Services> services;
  std::unique_ptr<QuorinApp> app;
};

void run(benchmark::State& state, Sleeper& sleeper) {
  Player player(sleeper);
  // The benchmark gives the ticks itself: the timer's own no longer reach the
  // player. (The heard pause keeps them: there the player runs by itself.)
  QObject::disconnect(player.app->playback().Timer1(), &QTimer::timeout, player.app->Form1, nullptr);
  double tickMs = 0;
  for (auto _ : state) {
    if (!player.atTheEndOfTheFirst()) bench::fail("the first tone does not open");
    QElapsedTimer clock;
    clock.start();
    qint64 tickNs = 0;
    const bool moved = player.tickUntilTheNextMoves(clock, tickNs);
    state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    tickMs += double(tickNs) / 1e6;
    if (!moved) bench::fail("the second tone did not start");
  }
  // The part of the time until play was given; the rest is the device starting.
  state.counters["until_play_ms"] = benchmark::Counter(tickMs, benchmark::Counter::kAvgIterations);
}

#ifdef QUORIN_SINK_RECORDING
// The silence heard between the first tone and the second.
void BM_HeardPauseBetweenEntries(benchmark::State& state, const char* kind) {
  if (audioOutput() != QLatin1String("pulse")) {
    state.SkipWithError("needs scripts/with-test-services");
    return;
  }
  PrivateSink sink;
  if (!sink.loaded()) bench::fail("no sink of our own");
  qputenv("PULSE_SINK", sink.name().toUtf8());
  ThreadSleeper sleeper;
  Player player(sleeper, QString::fromLatin1(kind));
  TForm1& f = *player.app->Form1;
  for (auto _ : state) {
    SinkRecording recording;
    if (!recording.start(sink.name())) bench::fail("parecord records nothing");
    player.app->Form2->ListBox1->selectRows({0});
    f.SpeedButton8Click();  // play: the first entry, then the second after the end rule
    QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired() && recording.soundStretches(30).size() < 2)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    f.StopPlayback();
    recording.stop();
    const auto stretches = recording.soundStretches(30);
    if (stretches.size() < 2) bench::fail("the second tone was not heard");
    state.SetIterationTime(gapMs(stretches[0], stretches[1]) / 1000.0);
  }
  qunsetenv("PULSE_SINK");
}
BENCHMARK_CAPTURE(BM_HeardPauseBetweenEntries, wav, "wav")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);
BENCHMARK_CAPTURE(BM_HeardPauseBetweenEntries, m4a, "m4a")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);
BENCHMARK_CAPTURE(BM_HeardPauseBetweenEntries, mp4, "mp4")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);
BENCHMARK_CAPTURE(BM_HeardPauseBetweenEntries, mid, "mid")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);
#endif

// What the stop, the next open and play add to the wait. The sink is kept
// running in real time, as a desktop's sound card is: an idle null sink has
// two seconds of silence queued ahead, and a new stream waits behind it.
void BM_EndToNextPlayingWithoutTheWait(benchmark::State& state) {
  NoWait sleeper;
#ifdef QUORIN_SINK_RECORDING
  if (audioOutput() == QLatin1String("pulse")) {
    PrivateSink sink;
    if (!sink.loaded()) bench::fail("no sink of our own");
    SinkRecording running;
    if (!running.start(sink.name())) bench::fail("parecord records nothing");
    qputenv("PULSE_SINK", sink.name().toUtf8());
    run(state, sleeper);
    qunsetenv("PULSE_SINK");
    return;
  }
#endif
  run(state, sleeper);
}
BENCHMARK(BM_EndToNextPlayingWithoutTheWait)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(5);

}  // namespace

int main(int argc, char** argv) { return bench::run(argc, argv, bench::Kind::Windows); }
