// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop pieces on the start path: the association read that every
// start makes, taking the instance lock, and a second start that hands one
// playlist to a running instance and ends.

#include <benchmark/benchmark.h>

#include "bench_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "platform/instance/local_instance_channel.h"
#include "platform/sleeper.h"
#include "platform/desktop/xdg_association_store.h"

namespace {

// Temporary XDG folders with this program's association in place.
struct Folders {
  QTemporaryDir dir;
  Folders() {
    for (const char* name : {"config", "data", "runtime"}) QDir().mkpath(dir.filePath(QString::fromLatin1(name)));
    // mkpath leaves the mode to the umask, while the XDG rules want the runtime folder open to its
    // owner alone (0700).
    QFile::setPermissions(dir.filePath(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Set before any store, channel or child process is made, so that they all find these folders
    // and not the user's own.
    qputenv("HOME", QFile::encodeName(dir.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath(QStringLiteral("config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath(QStringLiteral("data"))));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir.filePath(QStringLiteral("runtime"))));
    // execute() waits for the tool to end, so the database is built before any timing starts.
    XdgAssociationStore({}, [](const QString& mime) {
      QProcess::execute(QStringLiteral("update-mime-database"), {mime});
    }).writeEntries(program());
  }
  // One canonical path serves both the entries written and the command expected, so a symlink in
  // the build path cannot make the two differ.
  static QString program() { return QFileInfo(QStringLiteral(QUORIN_BINARY)).canonicalFilePath(); }
};

void BM_AssociationRead(benchmark::State& state) {
  Folders folders;
  XdgAssociationStore store({});
  for (auto _ : state) {
    const QString fileClass = store.readFileClass(QStringLiteral("No such class"));
    benchmark::DoNotOptimize(store.readOpenCommand(fileClass, QString()) == store.expectedCommand(Folders::program()));
  }
}
BENCHMARK(BM_AssociationRead)->Repetitions(5)->Unit(benchmark::kMillisecond)->ReportAggregatesOnly();

void BM_ClaimAndServe(benchmark::State& state) {
  Folders folders;
  ThreadSleeper sleeper;
  for (auto _ : state) {
    // Made and destroyed in each iteration, so the figure holds construction and teardown too, and
    // a claim never meets the channel of the iteration before.
    LocalInstanceChannel channel(sleeper);
    benchmark::DoNotOptimize(channel.claimFirstInstance());
    channel.serve(HandOverHandlers{{}, [] {}, [](const QString&) {}});
  }
}
BENCHMARK(BM_ClaimAndServe)->Repetitions(5)->Unit(benchmark::kMicrosecond)->ReportAggregatesOnly();

// From the second start to its end, with this process as the running instance.
void BM_SecondStartHandsOver(benchmark::State& state) {
  Folders folders;
  ThreadSleeper sleeper;
  LocalInstanceChannel first(sleeper);
  first.claimFirstInstance();
  int received = 0;
  first.serve(HandOverHandlers{{}, [] {}, [&](const QString&) { ++received; }});
  // Copied after Folders has set the variables: the second process gets the same runtime folder as
  // this one.
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  for (auto _ : state) {
    QProcess second;
    second.setProcessEnvironment(env);
    // A loop and not waitForFinished(), so this thread goes on handling events while the second
    // process runs.
    QEventLoop loop;
    QObject::connect(&second, &QProcess::finished, &loop, &QEventLoop::quit);
    QElapsedTimer clock;
    clock.start();
    // Only the path is handed over; no list.qrl is written here.
    second.start(QStringLiteral(QUORIN_BINARY), {folders.dir.filePath(QStringLiteral("list.qrl"))});
    loop.exec();
    // In seconds: 45,000,000 ns gives 0.045, reported as 45 ms.
    state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1e9);
  }
  // A total for the repetition, not a mean: 10 when each of the 10 starts reaches the handler
  // once.
  state.counters["handed_over"] = received;
}
BENCHMARK(BM_SecondStartHandsOver)->UseManualTime()->Iterations(10)->Repetitions(3)
    ->Unit(benchmark::kMillisecond)->ReportAggregatesOnly();
}  // namespace

int main(int argc, char** argv) { return bench::run(argc, argv, bench::Kind::Console); }
