// SPDX-License-Identifier: GPL-3.0-or-later
// First sound of the real program at the sink: `quorin song.mp3` and
// `quorin clip.mp4` from the start (with the time to its window mapped), and a click on play from the
// click, once the program has settled with its list on the screen: with the
// pointer arriving with the click, and arriving 300 ms before it, as a hand
// does. Needs the test desktop and sound (scripts/with-test-services).
// QUORIN_PROGRAM names another build of the program to measure beside this one.

#include <benchmark/benchmark.h>

#include <QElapsedTimer>

#include "bench_support.h"
#include "midi_tune.h"
#include "program_probe.h"
#include "window_watch.h"
#include "support/media_fixtures.h"
#include "support/sink_recording.h"

namespace {

QString tone(const probe::Home& home) {
  const QString path = home.dir.filePath(QStringLiteral("tone.mp3"));
  if (!QFile::exists(path))
    QProcess::execute(QStringLiteral("sox"), {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("44100"),
                                              QStringLiteral("-c"), QStringLiteral("2"), path, QStringLiteral("synth"),
                                              QStringLiteral("30"), QStringLiteral("sine"), QStringLiteral("440")});
  return path;
}

QProcessEnvironment playingInto(const probe::Home& home, const PrivateSink& sink) {
  QProcessEnvironment env = home.env;
  env.insert(QStringLiteral("QUORIN_AO"), QStringLiteral("pulse"));
  env.insert(QStringLiteral("PULSE_SINK"), sink.name());
  return env;
}

// The recording of a sink on the benchmark's clock. The sink runs in real
// time (the recording keeps zeros playing into it), so a window's time is
// that of a mark, a moment at which the recording grew, plus 10 ms a window.
// Both ends of a measurement come through the same recording path, so its
// own latency is in every figure alike, as in the shared harness.
class HeardAt {
 public:
  explicit HeardAt(const QElapsedTimer& clock) : clock_(clock) {}
  bool start(const QString& sink) { return recording_.start(sink) && mark(); }
  // Marks the moment new windows arrive; called just before what is timed.
  bool mark() {
    const int before = recording_.windows();
    QDeadlineTimer deadline(10000);
    while (recording_.windows() == before && !deadline.hasExpired()) QThread::usleep(200);
    markMs_ = static_cast<double>(clock_.nsecsElapsed()) / 1e6;
    markWindow_ = recording_.windows();
    return !deadline.hasExpired();
  }
  // The time of the first window of sound after the mark.
  std::optional<double> waitForSound(int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
      const std::vector<bool> sound = recording_.soundWindows();
      for (int w = markWindow_; w < int(sound.size()); ++w)
        if (sound[static_cast<size_t>(w)]) return markMs_ + double(w - markWindow_) * SinkRecording::kWindowMs;
      QThread::msleep(5);
    }
    return std::nullopt;
  }
  void stop() { recording_.stop(); }

 private:
  const QElapsedTimer& clock_;
  SinkRecording recording_;
  double markMs_ = 0;
  int markWindow_ = 0;
};

double nowMs(const QElapsedTimer& clock) { return static_cast<double>(clock.nsecsElapsed()) / 1e6; }

QString midi(const probe::Home& home) {
  const QString path = home.dir.filePath(QStringLiteral("tune30s.mid"));
  return QFile::exists(path) ? path : bench::writeMidiTune(path);
}

// The program, or with `peer` another command line, started on `song`.
void argumentToFirstSound(benchmark::State& state, QString (*make)(const probe::Home&), const QStringList& peer) {
  probe::Home home;
  PrivateSink sink;
  QElapsedTimer clock;
  clock.start();
  const QString song = make(home);
  double windowMs = 0;
  for (auto _ : state) {
    HeardAt heard(clock);
    if (!sink.loaded() || !heard.start(sink.name())) bench::fail("the sink records nothing");
    QProcess quorin;
    quorin.setProcessEnvironment(playingInto(home, sink));
    probe::WindowWatch windows(clock);  // from before the start, so no map is missed
    heard.mark();
    const double started = nowMs(clock);
    if (peer.isEmpty()) {
      quorin.start(bench::program(), {song});
      quorin.waitForStarted();
      const auto mapped = windows.waitViewable(quorin.processId(), {QStringLiteral("Mirtel Quorin")}, 20000);
      windowMs += mapped[0].value_or(nowMs(clock)) - started;
    } else {
      quorin.start(peer.first(), peer.mid(1) << song);
      quorin.waitForStarted();
    }
    const std::optional<double> first = heard.waitForSound(20000);
    quorin.kill();
    quorin.waitForFinished();
    heard.stop();
    if (!first) bench::fail("no sound reached the sink");
    state.SetIterationTime((*first - started) / 1000.0);
  }
  if (peer.isEmpty()) state.counters["window_ms"] = benchmark::Counter(windowMs, benchmark::Counter::kAvgIterations);
}

void BM_MediaArgumentToFirstSound(benchmark::State& state) { argumentToFirstSound(state, tone, {}); }
BENCHMARK(BM_MediaArgumentToFirstSound)->UseManualTime()->Iterations(5)->Repetitions(3)
    ->Unit(benchmark::kMillisecond)->ReportAggregatesOnly();

// `quorin tune.mid`, and the fluidsynth command line on the same soundfont
// with the 1,024-frame period.
void BM_MidiArgumentToFirstSound(benchmark::State& state) { argumentToFirstSound(state, midi, {}); }
BENCHMARK(BM_MidiArgumentToFirstSound)->UseManualTime()->Iterations(5)->Repetitions(3)
    ->Unit(benchmark::kMillisecond)->ReportAggregatesOnly();
void BM_FluidSynthMidiToFirstSound(benchmark::State& state) {
  argumentToFirstSound(state, midi,
                       {QStringLiteral("fluidsynth"), QStringLiteral("-a"), QStringLiteral("pulseaudio"),
                        QStringLiteral("-n"), QStringLiteral("-i"), QStringLiteral("-q"), QStringLiteral("-z"),
                        QStringLiteral("1024"), QStringLiteral("/usr/share/sounds/sf2/TimGM6mb.sf2")});
}
BENCHMARK(BM_FluidSynthMidiToFirstSound)->UseManualTime()->Iterations(5)->Repetitions(3)
    ->Unit(benchmark::kMillisecond)->ReportAggregatesOnly();

// A video with sound needs libmpv, which loads on the way.
QString video(const probe::Home&) { return MediaFixtures::video(30.0, QStringLiteral("mp4")); }
void BM_VideoArgumentToFirstSound(benchmark::State& state) { argumentToFirstSound(state, video, {}); }
BENCHMARK(BM_VideoArgumentToFirstSound)->UseManualTime()->Iterations(5)->Repetitions(3)
    ->Unit(benchmark::kMillisecond)->ReportAggregatesOnly();

// range(0): milliseconds between the pointer reaching play and the click.
void BM_ClickPlayToFirstSound(benchmark::State& state) {
  probe::Home home;
  PrivateSink sink;
  QElapsedTimer clock;
  clock.start();
  const QString list = home.dir.filePath(QStringLiteral("one.qrl"));
  QFile file(list);
  file.open(QIODevice::WriteOnly);
  file.write((tone(home) + QStringLiteral("//Tone\r\n")).toUtf8());
  file.close();
  for (auto _ : state) {
    HeardAt heard(clock);
    if (!sink.loaded() || !heard.start(sink.name())) bench::fail("the sink records nothing");
    QProcess quorin;
    quorin.setProcessEnvironment(playingInto(home, sink));
    quorin.start(bench::program(), {list});
    quorin.waitForStarted();
    const qint64 pid = quorin.processId();
    QDeadlineTimer deadline(20000);
    QString main;
    while ((main = probe::window(pid, QStringLiteral("Mirtel Quorin"))).isEmpty() && !deadline.hasExpired()) {
    }
    while (probe::window(pid, QStringLiteral("Quorin - PlayList - one.qrl")).isEmpty() && !deadline.hasExpired()) {
    }
    // The window manager may still be placing the window: click where it stays.
    QString geometry, last;
    for (int same = 0; same < 3 && !deadline.hasExpired();) {
      geometry = probe::run(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), main});
      same = geometry == last ? same + 1 : 0;
      last = geometry;
    }
    probe::waitSettled(pid);
    // The play button at the main window's top left; the time counts from
    // before xdotool starts.
    const QStringList onPlay{QStringLiteral("mousemove"), QStringLiteral("--window"), main, QStringLiteral("11"),
                             QStringLiteral("11")};
    const QStringList click{QStringLiteral("click"), QStringLiteral("1")};
    double clicked = 0;
    if (state.range(0) == 0) {
      heard.mark();
      clicked = nowMs(clock);
      probe::run(QStringLiteral("xdotool"), onPlay + click);
    } else {
      probe::run(QStringLiteral("xdotool"), onPlay);
      QThread::msleep(unsigned(state.range(0)));
      heard.mark();
      clicked = nowMs(clock);
      probe::run(QStringLiteral("xdotool"), click);
    }
    const std::optional<double> first = heard.waitForSound(20000);
    quorin.kill();
    quorin.waitForFinished();
    heard.stop();
    // Away from where the next window will be.
    probe::run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("0"), QStringLiteral("0")});
    if (!first) bench::fail("no sound reached the sink");
    state.SetIterationTime((*first - clicked) / 1000.0);
  }
}
BENCHMARK(BM_ClickPlayToFirstSound)->Arg(0)->Arg(300)->UseManualTime()->Iterations(5)->Repetitions(3)
    ->Unit(benchmark::kMillisecond)->ReportAggregatesOnly();
}  // namespace

int main(int argc, char** argv) { return bench::run(argc, argv, bench::Kind::Console); }
