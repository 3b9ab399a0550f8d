// First sound of the real program at the sink: `quorin song.mp3` from the
// start (with the time to its window mapped), and a click on play from the
// click, once the program has settled with its list on the screen: with the
// pointer arriving with the click, and arriving 300 ms before it, as a hand
// does. Needs the test desktop and sound (scripts/with-test-services).

#include <benchmark/benchmark.h>

#include "bench_support.h"
#include "program_probe.h"

namespace {

QString tone(const probe::Home& home) {
  const QString path = home.dir.filePath(QStringLiteral("tone.mp3"));
  if (!QFile::exists(path))
    QProcess::execute(QStringLiteral("sox"), {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("44100"),
                                              QStringLiteral("-c"), QStringLiteral("2"), path, QStringLiteral("synth"),
                                              QStringLiteral("30"), QStringLiteral("sine"), QStringLiteral("440")});
  return path;
}

QProcessEnvironment playingInto(const probe::Home& home, const probe::SoundAtSink& sink) {
  QProcessEnvironment env = home.env;
  env.insert(QStringLiteral("QUORIN_AO"), QStringLiteral("pulse"));
  env.insert(QStringLiteral("PULSE_SINK"), sink.name());
  return env;
}

void BM_MediaArgumentToFirstSound(benchmark::State& state) {
  probe::Home home;
  probe::SoundAtSink sink;
  const QString song = tone(home);
  double windowMs = 0;
  for (auto _ : state) {
    if (!sink.start()) {
      state.SkipWithError("parecord records nothing");
      break;
    }
    QProcess program;
    program.setProcessEnvironment(playingInto(home, sink));
    const double started = sink.nowMs();
    program.start(QStringLiteral(QUORIN_BINARY), {song});
    program.waitForStarted();
    QDeadlineTimer deadline(20000);
    while (probe::window(program.processId(), QStringLiteral("Mirtel Quorin")).isEmpty() && !deadline.hasExpired()) {
    }
    windowMs += sink.nowMs() - started;
    const std::optional<double> heard = sink.waitForSound(20000);
    program.kill();
    program.waitForFinished();
    sink.stop();
    if (!heard) {
      state.SkipWithError("no sound reached the sink");
      break;
    }
    state.SetIterationTime((*heard - started) / 1000.0);
  }
  state.counters["window_ms"] = benchmark::Counter(windowMs, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_MediaArgumentToFirstSound)->UseManualTime()->Iterations(5)->Repetitions(3)
    ->Unit(benchmark::kMillisecond)->ReportAggregatesOnly();

// range(0): milliseconds between the pointer reaching play and the click.
void BM_ClickPlayToFirstSound(benchmark::State& state) {
  probe::Home home;
  probe::SoundAtSink sink;
  const QString list = home.dir.filePath(QStringLiteral("one.qrl"));
  QFile file(list);
  file.open(QIODevice::WriteOnly);
  file.write((tone(home) + QStringLiteral("//Tone\r\n")).toUtf8());
  file.close();
  for (auto _ : state) {
    if (!sink.start()) {
      state.SkipWithError("parecord records nothing");
      break;
    }
    QProcess program;
    program.setProcessEnvironment(playingInto(home, sink));
    program.start(QStringLiteral(QUORIN_BINARY), {list});
    program.waitForStarted();
    const qint64 pid = program.processId();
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
      clicked = sink.nowMs();
      probe::run(QStringLiteral("xdotool"), onPlay + click);
    } else {
      probe::run(QStringLiteral("xdotool"), onPlay);
      QThread::msleep(unsigned(state.range(0)));
      clicked = sink.nowMs();
      probe::run(QStringLiteral("xdotool"), click);
    }
    const std::optional<double> heard = sink.waitForSound(20000);
    program.kill();
    program.waitForFinished();
    sink.stop();
    // Away from where the next window will be.
    probe::run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("0"), QStringLiteral("0")});
    if (!heard) {
      state.SkipWithError("no sound reached the sink");
      break;
    }
    state.SetIterationTime((*heard - clicked) / 1000.0);
  }
}
BENCHMARK(BM_ClickPlayToFirstSound)->Arg(0)->Arg(300)->UseManualTime()->Iterations(5)->Repetitions(3)
    ->Unit(benchmark::kMillisecond)->ReportAggregatesOnly();
}  // namespace

int main(int argc, char** argv) { return bench::run(argc, argv, bench::Kind::Console); }
