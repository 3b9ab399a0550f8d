// SPDX-License-Identifier: GPL-3.0-or-later
// Filling the playlist window's lists with 65,535 entries, and what follows
// one user selection at that size.

#include <benchmark/benchmark.h>

#include "bench_support.h"

#include "app/main_window.h"
#include "app/quorin_app.h"
#include "platform/sleeper.h"
#include "playlist/list_box.h"
#include "playlist/playlist_model.h"
#include "playlist/playlist_window.h"

namespace {
constexpr int kEntries = 65535;

// The windows of one run on production pieces, without anything shown that asks.
struct Windows {
  bench::QuietServices<ThreadSleeper> quiet;
  // A media argument keeps the start from reading settings or asking anything.
  QuorinApp app{quiet.services, {QStringLiteral("/nonexistent/none.wav")}};
  Windows() {
    app.createWindows();
    app.Form2->show();
  }
};

QStringList lines(const QString& pattern) {
  QStringList out;
  out.reserve(kEntries);
  for (int i = 0; i < kEntries; ++i) out << pattern.arg(i);
  return out;
}

void BM_FillBothLists(benchmark::State& state) {
  Windows w;
  const QStringList paths = lines(QStringLiteral("/home/user/music/album %1/track.mp3"));
  const QStringList descriptions = lines(QStringLiteral("Artist - Song number %1"));
  for (auto _ : state) {
    w.app.Form2->Playlist->setEntries(paths, descriptions);
    QCoreApplication::processEvents();  // the lists lay out and paint
    state.PauseTiming();
    w.app.Form2->Playlist->clear();
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FillBothLists)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();

// range(0): 0 selects every other row (32,768 separate ranges, the worst
// case), 1 selects every row.
void BM_MirrorSelection(benchmark::State& state) {
  Windows w;
  TForm2* form = w.app.Form2;
  form->Playlist->setEntries(lines(QStringLiteral("/music/%1.mp3")), lines(QStringLiteral("Song %1")));
  std::vector<int> rows;
  for (int i = 0; i < kEntries; i += state.range(0) == 0 ? 2 : 1) rows.push_back(i);
  for (auto _ : state) {
    state.PauseTiming();
    form->ListBox1->clearSelection();
    QCoreApplication::processEvents();
    form->ListBox1->selectRows(rows);  // as a user's selection in the paths list
    state.ResumeTiming();
    // What follows it: the other list's caret and the counter, and both lists
    // painting the selection they share.
    form->SyncSelection(form->ListBox1);
    QCoreApplication::processEvents();
  }
}
BENCHMARK(BM_MirrorSelection)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();
}  // namespace

int main(int argc, char** argv) { return bench::run(argc, argv, bench::Kind::Windows); }
