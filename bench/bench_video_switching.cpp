// SPDX-License-Identifier: GPL-3.0-or-later
// Memory over 200 switches between two video files with the real media
// device: each switch opens the other file, shows its window and plays until
// its position moves. Reports, per 100 switches from switch 50 (once the caches
// have filled) to the last, the growth of the resident set (once malloc_trim
// gave back what it can, and without that), of the bytes the C heap holds in
// use and of the bytes the allocator holds from the system: the heap in use
// growing is memory never given back; the allocator's share growing alone is
// freed memory it keeps. Fails when the trimmed resident set grows by more
// than 2 MB per 100 switches.
// Run under scripts/with-test-services (an X server; sound at the null sink),
// with QT_QPA_PLATFORM=xcb so that video plays in the device's own window.

#include <benchmark/benchmark.h>

#include "bench_support.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <malloc.h>
#include <string>
#include <unistd.h>

#include "platform/media/memory_release.h"
#include "platform/media/mpv_media_device.h"

namespace {

// Two short videos of different sizes, made once.
const QStringList& videos() {
  static QTemporaryDir dir;
  static const QStringList files = [] {
    QStringList out;
    for (const char* size : {"320x240", "176x144"}) {
      const QString path = dir.filePath(QStringLiteral("video-%1.mp4").arg(QLatin1String(size)));
      QProcess::execute(QStringLiteral("ffmpeg"),
                        {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                         QStringLiteral("lavfi"), QStringLiteral("-i"),
                         QStringLiteral("testsrc=size=%1:rate=25").arg(QLatin1String(size)), QStringLiteral("-f"),
                         QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=f=440:r=44100"),
                         QStringLiteral("-t"), QStringLiteral("3"), QStringLiteral("-pix_fmt"),
                         QStringLiteral("yuv420p"), path});
      out << path;
    }
    return out;
  }();
  return files;
}

double residentMb() {
  QFile statm(QStringLiteral("/proc/self/statm"));
  if (!statm.open(QIODevice::ReadOnly)) return 0;
  const QList<QByteArray> fields = statm.readAll().split(' ');
  return fields.size() > 1 ? fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}

double heapInUseMb() {
  const struct mallinfo2 info = mallinfo2();
  return double(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

double allocatorHeldMb() {
  const struct mallinfo2 info = mallinfo2();
  return double(info.arena + info.hblkhd) / (1024.0 * 1024.0);
}

// Opens the file, plays it until its position has moved, as a user's switch does.
void switchTo(MpvMediaDevice& device, const QString& file) {
  device.open(file);
  device.play();
  QDeadlineTimer deadline(10000);
  while (device.position() < 200 && !deadline.hasExpired()) QApplication::processEvents(QEventLoop::AllEvents, 10);
}

void BM_VideoSwitching(benchmark::State& state) {
  const int switches = int(state.range(0));
  const int settled = 50;
  MpvMediaDevice::Options options;
  options.audioOutput = qEnvironmentVariableIsSet("PULSE_SERVER") ? QStringLiteral("pulse") : QStringLiteral("null");
  double raw = 0, resident = 0, heap = 0, held = 0, residentEnd = 0;
  for (auto _ : state) {
    MpvMediaDevice device(options);
    for (int i = 0; i < switches; ++i) {
      switchTo(device, videos()[i % 2]);
      // Both ends measured with the same file playing.
      if (i + 1 == settled) {
        raw = -residentMb();
        malloc_trim(0);
        resident = -residentMb();
        heap = -heapInUseMb();
        held = -allocatorHeldMb();
      }
    }
    raw += residentMb();
    malloc_trim(0);
    residentEnd = residentMb();
    resident += residentEnd;
    heap += heapInUseMb();
    held += allocatorHeldMb();
    device.close();
  }
  const double per100 = 100.0 / (switches - settled);
  state.counters["resident_MB"] = residentEnd;
  state.counters["resident_growth_MB_per_100"] = resident * per100;
  state.counters["untrimmed_growth_MB_per_100"] = raw * per100;
  state.counters["heap_in_use_growth_MB_per_100"] = heap * per100;
  state.counters["allocator_held_growth_MB_per_100"] = held * per100;
  if (resident * per100 > 2.0) {
    const std::string message = "the resident set grows by " + std::to_string(resident * per100) +
                                " MB per 100 switches, more than 2 (untrimmed: " + std::to_string(raw * per100) + ")";
    state.SkipWithError(message.c_str());
  }
}
BENCHMARK(BM_VideoSwitching)->Arg(200)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  memory::capMallocArenas();  // as the program does
  return bench::run(argc, argv, bench::Kind::Windows);
}
