// SPDX-License-Identifier: GPL-3.0-or-later
// The real program from its start to its first window mapped and to both
// windows shown, with an empty list and with a 65,535-entry list named on the
// command line; then, once it has settled, its memory (RSS and anonymous, from
// /proc) and whether the media libraries are loaded. The windows are seen by
// the X server's map events. Needs an X display (run under
// scripts/with-test-services). QUORIN_PROGRAM names another build of the
// program to measure beside this one.

#include <benchmark/benchmark.h>

#include "bench_support.h"
#include "program_probe.h"
#include "window_watch.h"

namespace {

// range(0): entries in the list named on the command line (0: no argument).
void BM_StartToShownMainWindow(benchmark::State& state) {
  probe::Home home;
  QStringList arguments;
  QString listTitle = QStringLiteral("Quorin - PlayList");
  if (state.range(0) > 0) {
    arguments << home.bigList(int(state.range(0)));
    listTitle = QStringLiteral("Quorin - PlayList - big.qrl");
  }
  double firstWindowMs = 0, rssMB = 0, anonMB = 0, mediaLoaded = 0;
  // The pointer out of the windows' way: one that a window opens under counts
  // as the user reaching for it.
  probe::run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("0"), QStringLiteral("0")});
  for (auto _ : state) {
    QProcess program;
    program.setProcessEnvironment(home.env);
    QElapsedTimer clock;
    probe::WindowWatch windows(clock);  // from before the start, so no map is missed
    clock.start();
    program.start(bench::program(), arguments);
    program.waitForStarted();
    const qint64 pid = program.processId();
    const auto mapped = windows.waitViewable(pid, {QStringLiteral("Mirtel Quorin"), listTitle}, 20000);
    if (!mapped[0] || !mapped[1]) {
      program.kill();
      bench::fail("a window did not show within 20 s");
    }
    firstWindowMs += mapped[0].value_or(0);
    state.SetIterationTime(mapped[1].value_or(0) / 1e3);
    probe::waitSettled(pid);
    const probe::Memory memory = probe::memory(pid);
    rssMB += static_cast<double>(memory.rss) / 1024.0;
    anonMB += static_cast<double>(memory.anonymous) / 1024.0;
    mediaLoaded += probe::mapsLibrary(pid, "libmpv") ? 1 : 0;
    program.kill();
    program.waitForFinished();
  }
  const auto perRun = benchmark::Counter::kAvgIterations;
  state.counters["first_window_ms"] = benchmark::Counter(firstWindowMs, perRun);
  state.counters["rss_settled_MB"] = benchmark::Counter(rssMB, perRun);
  state.counters["anon_settled_MB"] = benchmark::Counter(anonMB, perRun);
  state.counters["media_libs_loaded"] = benchmark::Counter(mediaLoaded, perRun);
}
BENCHMARK(BM_StartToShownMainWindow)->Arg(0)->Arg(65535)->UseManualTime()->Iterations(5)
    ->Repetitions(3)->Unit(benchmark::kMillisecond)->ReportAggregatesOnly();
}  // namespace

int main(int argc, char** argv) { return bench::run(argc, argv, bench::Kind::Console); }
