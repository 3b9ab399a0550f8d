// SPDX-License-Identifier: GPL-3.0-or-later
// What the playlist holds in memory: the process's anonymous and resident
// memory (RssAnon and VmRSS of /proc/self/status) with a 10-entry list, with
// a 65,535-entry list, and with the 10-entry list read again after it, three
// rounds. Each figure is taken once the program has settled (1.5 s idle).
// Then the cost of a large list an entry, at 65,535 and at 1,000,000 entries
// (110 MB): the time from the load command's read to the list drawn, the
// memory once settled, and the peak while it loads.

#include <benchmark/benchmark.h>

#include "bench_support.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <malloc.h>

#include "app/quorin_app.h"
#include "playlist/playlist_window.h"

namespace {
constexpr int kEntries = 65535;

struct Windows {
  bench::QuietServices<> quiet;
  // A media argument keeps the start from reading settings or asking anything.
  QuorinApp app{quiet.services, {QStringLiteral("/nonexistent/none.wav")}};
  TForm2* form = nullptr;
  Windows() {
    quiet.dialogs.failOnError = true;
    app.createWindows();
    form = app.Form2;
    form->show();
    settle();
  }
  // The list gives freed memory back once it has been left alone for a second.
  static void settle() {
    QEventLoop idle;
    QTimer::singleShot(1500, &idle, &QEventLoop::quit);
    idle.exec();
  }
};

long statusKiB(const QByteArray& field) {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith(field + ':')) return line.mid(field.size() + 1).trimmed().split(' ').first().toLong();
  return -1;
}

// Entries as bench_playlist makes them, in their own order.
QString writeList(const QTemporaryDir& dir, const QString& name, int entries) {
  const QString path = dir.filePath(name);
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return {};
  QByteArray bytes;
  for (int i = 0; i < entries; ++i)
    bytes += (bench::musicPath(i) + QStringLiteral("//") + bench::musicDescription(i) + QStringLiteral("\r\n")).toUtf8();
  file.write(bytes);
  return path;
}

void BM_ListMemory(benchmark::State& state) {
  Windows w;
  QTemporaryDir dir;
  const QString small = writeList(dir, QStringLiteral("small.qrl"), 10);
  const QString big = writeList(dir, QStringLiteral("big.qrl"), kEntries);
  auto readAndSettle = [&](const QString& path) {
    w.form->ReadPlaylistFile(path);
    Windows::settle();
  };
  long smallAnon = 0, smallRss = 0, bigAnon = 0, bigRss = 0, backAnon = 0, backRss = 0;
  for (auto _ : state) {
    readAndSettle(small);
    smallAnon = statusKiB("RssAnon");
    smallRss = statusKiB("VmRSS");
    for (int round = 0; round < 3; ++round) {
      readAndSettle(big);
      bigAnon = std::max(bigAnon, statusKiB("RssAnon"));
      bigRss = std::max(bigRss, statusKiB("VmRSS"));
      readAndSettle(small);
      backAnon = std::max(backAnon, statusKiB("RssAnon"));
      backRss = std::max(backRss, statusKiB("VmRSS"));
    }
  }
  if (w.form->entryCount() != 10) bench::fail("wrong count");
  state.counters["small_anon_MB"] = static_cast<double>(smallAnon) / 1024.0;
  state.counters["big_anon_MB"] = static_cast<double>(bigAnon) / 1024.0;
  state.counters["back_anon_MB"] = static_cast<double>(backAnon) / 1024.0;
  state.counters["small_rss_MB"] = static_cast<double>(smallRss) / 1024.0;
  state.counters["big_rss_MB"] = static_cast<double>(bigRss) / 1024.0;
  state.counters["back_rss_MB"] = static_cast<double>(backRss) / 1024.0;
  // What a big list costs above a small one, and what stays once it is replaced.
  state.counters["per_entry_B"] = double(bigAnon - smallAnon) * 1024.0 / kEntries;
  state.counters["kept_MB"] = static_cast<double>(backAnon - smallAnon) / 1024.0;
}
BENCHMARK(BM_ListMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_LargeListPerEntry(benchmark::State& state) {
  const int entries = int(state.range(0));
  Windows w;
  QTemporaryDir dir;
  const QString small = writeList(dir, QStringLiteral("small.qrl"), 10);
  const QString big = writeList(dir, QStringLiteral("big.qrl"), entries);
  ::malloc_trim(0);  // what writing the file took is not the list's
  w.form->ReadPlaylistFile(small);
  Windows::settle();
  const long smallAnon = statusKiB("RssAnon");
  double loadMs = 0;
  long bigAnon = 0;
  for (auto _ : state) {
    QElapsedTimer clock;
    clock.start();
    w.form->ReadPlaylistFile(big);
    w.form->repaint();
    QCoreApplication::processEvents();
    loadMs = double(clock.nsecsElapsed()) / 1e6;
    state.PauseTiming();
    Windows::settle();
    bigAnon = statusKiB("RssAnon");
    w.form->ReadPlaylistFile(small);
    Windows::settle();
    state.ResumeTiming();
  }
  if (w.form->entryCount() != 10) bench::fail("wrong count");
  state.counters["file_MB"] = double(QFileInfo(big).size()) / (1 << 20);
  state.counters["load_ms"] = loadMs;
  state.counters["per_entry_us"] = loadMs * 1000 / entries;
  state.counters["per_entry_B"] = double(bigAnon - smallAnon) * 1024.0 / entries;
  state.counters["peak_hwm_MB"] = static_cast<double>(statusKiB("VmHWM")) / 1024.0;
}
BENCHMARK(BM_LargeListPerEntry)->Arg(kEntries)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);
}  // namespace

int main(int argc, char** argv) { return bench::run(argc, argv, bench::Kind::Windows); }
