// SPDX-License-Identifier: GPL-3.0-or-later
// The playlist commands at the largest list, 65,535 entries: reading and
// writing the file, both sorts, a find that runs to the last entry, deleting
// 30,000 scattered entries and one step of moving a 1,000-entry block.

#include <benchmark/benchmark.h>

#include "bench_support.h"

#include <QLocale>
#include <QTemporaryDir>
#include <algorithm>
#include <numeric>
#include <random>

#include "app/quorin_app.h"
#include "platform/mixer/audio_mixer_factory.h"
#include "platform/sleeper.h"
#include "playlist/find_dialog.h"
#include "playlist/list_box.h"
#include "playlist/playlist_file.h"
#include "playlist/playlist_model.h"
#include "playlist/playlist_window.h"

namespace {
constexpr int kEntries = 65535;

// The move button is let go during the first wait: one step, and no waiting.
class ReleasingSleeper : public Sleeper {
 public:
  TForm2* form = nullptr;
  void sleepMs(int) override {
    form->MoveUpHeld = 0;
    form->MoveDownHeld = 0;
  }
};

struct Windows {
  bench::QuietServices<ReleasingSleeper> quiet{createAudioMixer()};
  // A media argument keeps the start from reading settings or asking anything.
  QuorinApp app{quiet.services, {QStringLiteral("/nonexistent/none.wav")}};
  TForm2* form = nullptr;
  Windows() {
    quiet.dialogs.failOnError = true;
    app.createWindows();
    form = app.Form2;
    quiet.sleeper.form = form;
    form->show();
    QCoreApplication::processEvents();
  }
};

// Paths and descriptions as a music folder gives them, in a shuffled order.
PlaylistEntries entries() {
  PlaylistEntries e;
  e.paths.reserve(kEntries);
  e.descriptions.reserve(kEntries);
  std::vector<int> order(kEntries);
  std::iota(order.begin(), order.end(), 0);
  std::shuffle(order.begin(), order.end(), std::mt19937(4711));
  for (int i : order) {
    e.paths << bench::musicPath(i);
    e.descriptions << bench::musicDescription(i);
  }
  return e;
}

void fill(TForm2* form, const PlaylistEntries& e) {
  form->Playlist->setEntries(e.paths, e.descriptions);
  QCoreApplication::processEvents();
}

// range(0): 0 a UTF-8 file, 1 one in code page 1251 (every line is read twice:
// first tried as UTF-8).
ListEncoding encodingOf(const benchmark::State& state) {
  return state.range(0) == 1 ? ListEncoding::Windows1251 : ListEncoding::Utf8;
}

void BM_ReadPlaylistFile(benchmark::State& state) {
  Windows w;
  const PlaylistEntries e = entries();
  fill(w.form, e);
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("big.qrl"));
  w.form->Playlist->setEncoding(encodingOf(state));
  w.form->WritePlaylistFile(path);
  if (w.form->Playlist->encoding() != encodingOf(state)) bench::fail("not written in that encoding");
  for (auto _ : state) {
    w.form->ReadPlaylistFile(path);
    QCoreApplication::processEvents();  // the lists lay out and paint
  }
  if (w.form->entryCount() != kEntries) bench::fail("wrong count");
}
BENCHMARK(BM_ReadPlaylistFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();

void BM_WritePlaylistFile(benchmark::State& state) {
  Windows w;
  fill(w.form, entries());
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("big.qrl"));
  for (auto _ : state) {
    w.form->Playlist->setEncoding(encodingOf(state));
    w.form->WritePlaylistFile(path);
  }
}
BENCHMARK(BM_WritePlaylistFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();

// range(0): 0 sorts by paths, 1 by descriptions; range(1): 0 in the C
// locale, 1 in Russian (collation through ICU).
void BM_Sort(benchmark::State& state) {
  const QLocale previous;
  if (state.range(1) == 1) QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
  Windows w;
  const PlaylistEntries e = entries();
  for (auto _ : state) {
    state.PauseTiming();
    fill(w.form, e);
    state.ResumeTiming();
    state.range(0) == 0 ? w.form->SpeedButton13Click() : w.form->SpeedButton14Click();
    QCoreApplication::processEvents();
  }
  QLocale::setDefault(previous);
}
BENCHMARK(BM_Sort)
    ->ArgNames({"descriptions", "russian"})
    ->Args({0, 0})->Args({1, 0})->Args({0, 1})->Args({1, 1})
    ->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();

// From the first entry to a text only the last description holds: every path
// and every description is searched.
void BM_FindLastEntry(benchmark::State& state) {
  Windows w;
  PlaylistEntries e = entries();
  e.descriptions.last() = QStringLiteral("the one to find");
  fill(w.form, e);
  w.form->SpeedButton8Click();
  for (auto _ : state) {
    state.PauseTiming();
    w.form->ListBox1->selectRows({0});
    w.form->FindDialog1->setFindText(QStringLiteral("ONE TO FIND"));
    state.ResumeTiming();
    w.form->FindDialog1Find();
    QCoreApplication::processEvents();
  }
  if (w.form->ListBox1->selectedRows() != std::vector<int>{kEntries - 1}) bench::fail("not found");
}
BENCHMARK(BM_FindLastEntry)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();

void BM_DeleteScattered(benchmark::State& state) {
  Windows w;
  const PlaylistEntries e = entries();
  std::vector<int> rows;
  std::mt19937 random(17);
  for (int i = 0; i < kEntries; ++i) rows.push_back(i);
  std::shuffle(rows.begin(), rows.end(), random);
  rows.resize(30000);
  std::sort(rows.begin(), rows.end());
  for (auto _ : state) {
    state.PauseTiming();
    fill(w.form, e);
    w.form->ListBox1->selectRows(rows);
    QCoreApplication::processEvents();
    state.ResumeTiming();
    w.form->SpeedButton5Click();
    QCoreApplication::processEvents();
  }
  if (w.form->entryCount() != kEntries - 30000) bench::fail("wrong count");
}
BENCHMARK(BM_DeleteScattered)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();

// One step of a held move up: a 1,000-entry block in the middle of the list
// moves by one, drawn once.
void BM_MoveStepOfABlock(benchmark::State& state) {
  Windows w;
  fill(w.form, entries());
  std::vector<int> block;
  for (int i = 30000; i < 31000; ++i) block.push_back(i);
  w.form->ListBox1->selectRows(block);
  QCoreApplication::processEvents();
  for (auto _ : state) {
    w.form->Button8MouseDown();  // the step's own event processing draws it
  }
  if (w.form->ListBox1->selectedCount() != 1000) bench::fail("block lost");
}
BENCHMARK(BM_MoveStepOfABlock)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();
}  // namespace

int main(int argc, char** argv) { return bench::run(argc, argv, bench::Kind::Windows); }
