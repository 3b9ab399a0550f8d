// SPDX-License-Identifier: GPL-3.0-or-later
// Kills during saves: a child saves two lists by turns, without end, and is
// killed at a random moment; then the list is read as the program reads it.
// Counted: kills, lists that were neither the one nor the other (torn), and
// the files left half new on disk until that read put the old one back, and
// the kills that fell while a save in place was writing. On
// the rename path and written in place (a folder the user may not write to;
// run as root, the saves take a plain user's file rights).

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <random>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "platform/files/whole_file_save.h"
#include "playlist/file_bytes.h"

namespace {
QByteArray listOf(int entries, const char* name) {
  QByteArray bytes;
  for (int i = 0; i < entries; ++i)
    bytes += QByteArray("/home/user/Music/") + name + "/track-" + QByteArray::number(i) + ".mp3//" + name + ' ' +
             QByteArray::number(i) + "\r\n";
  return bytes;
}

QByteArray onDisk(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void killDuringSaves(benchmark::State& state, bool inPlace) {
  const QByteArray first = listOf(110000, "first");   // about 6 MB
  const QByteArray second = listOf(80000, "second");   // shorter, so a cut shows
  QTemporaryDir base;
  ::chmod(QFile::encodeName(base.path()).constData(), 0755);
  const QString folder = base.filePath(QStringLiteral("lists"));
  const QString stateHome = base.filePath(QStringLiteral("state"));
  QDir().mkpath(folder);
  QDir().mkpath(stateHome);
  ::chmod(QFile::encodeName(stateHome).constData(), 0777);
  qputenv("XDG_STATE_HOME", QFile::encodeName(stateHome));
  const QString list = folder + QStringLiteral("/list.qrl");
  {
    QFile file(list);
    if (!file.open(QIODevice::WriteOnly) || file.write(first) != first.size()) state.SkipWithError("no list");
  }
  if (inPlace) {
    ::chmod(QFile::encodeName(list).constData(), 0666);
    ::chmod(QFile::encodeName(folder).constData(), 0555);
  }
  struct stat before {};
  ::stat(QFile::encodeName(list).constData(), &before);
  // The kills fall anywhere in the first few saves of the child.
  timespec start{}, end{};
  ::clock_gettime(CLOCK_MONOTONIC, &start);
  for (int i = 0; i < 4; ++i) {
    if (inPlace && ::geteuid() == 0) ::setfsuid(65534);
    saveWholeFile(list, i % 2 ? first : second);
    ::setfsuid(::geteuid());
  }
  ::clock_gettime(CLOCK_MONOTONIC, &end);
  const long saveUs = ((end.tv_sec - start.tv_sec) * 1000000L + (end.tv_nsec - start.tv_nsec) / 1000) / 4;
  std::mt19937 random(4711);
  std::uniform_int_distribution<long> delayUs(0, 3 * saveUs);
  // inTheWrite: killed after the old contents were set aside, before the
  // new ones were synced (where a save that empties the file first loses it).
  int kills = 0, torn = 0, halfNewOnDisk = 0, inTheWrite = 0;
  for (auto _ : state) {
    const pid_t child = ::fork();
    if (child == 0) {
      if (inPlace && ::geteuid() == 0) ::setfsuid(65534);
      for (int i = 0;; ++i) saveWholeFile(list, i % 2 ? first : second);
    }
    const long delay = delayUs(random);
    const timespec pause{delay / 1000000, (delay % 1000000) * 1000};
    ::nanosleep(&pause, nullptr);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ++kills;
    const QByteArray raw = onDisk(list);
    if (raw != first && raw != second) ++halfNewOnDisk;
    if (!QDir(stateHome + QStringLiteral("/mirtel-quorin/unfinished-saves")).isEmpty(QDir::Files)) ++inTheWrite;
    const QByteArray read = readFileBytes(list);
    if (read != first && read != second) ++torn;
  }
  ::chmod(QFile::encodeName(folder).constData(), 0755);
  struct stat after {};
  ::stat(QFile::encodeName(list).constData(), &after);
  if (inPlace && after.st_ino != before.st_ino) state.SkipWithError("the list was replaced, not written in place");
  state.counters["kills"] = kills;
  state.counters["torn"] = torn;
  state.counters["half_new_on_disk"] = halfNewOnDisk;
  state.counters["in_the_write"] = inTheWrite;
  state.counters["save_ms"] = double(saveUs) / 1000;
}

void BM_KillDuringSaveByRename(benchmark::State& state) { killDuringSaves(state, false); }
BENCHMARK(BM_KillDuringSaveByRename)->Iterations(300)->Unit(benchmark::kMillisecond);
void BM_KillDuringSaveInPlace(benchmark::State& state) { killDuringSaves(state, true); }
BENCHMARK(BM_KillDuringSaveInPlace)->Iterations(300)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
