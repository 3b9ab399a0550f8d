// The real program from its start to a shown main window, with an empty list
// and with a 65,535-entry list named on the command line; and its resident
// memory once it is up. Needs an X display (run under scripts/with-test-services).

#include <benchmark/benchmark.h>

#include "bench_support.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

bool windowShown(const QString& title) {
  QProcess tool;
  tool.start(QStringLiteral("xdotool"),
             {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
              QLatin1Char('^') + QRegularExpression::escape(title) + QLatin1Char('$')});
  tool.waitForFinished(5000);
  return !tool.readAllStandardOutput().trimmed().isEmpty();
}

long residentKiB(qint64 pid) {
  QFile status(QStringLiteral("/proc/%1/status").arg(pid));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toLong();
  return -1;
}

struct Home {
  QTemporaryDir dir;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  Home() {
    for (const char* name : {"config/mirtel-quorin", "data", "runtime"}) QDir().mkpath(dir.filePath(QString::fromLatin1(name)));
    QFile settings(dir.filePath(QStringLiteral("config/mirtel-quorin/Mirtel Quorin.ini")));
    if (settings.open(QIODevice::WriteOnly)) settings.write(QByteArray(2076, '\0'));
    env.insert(QStringLiteral("HOME"), dir.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.filePath(QStringLiteral("runtime")));
  }
};

// range(0): entries in the list named on the command line (0: no argument).
void BM_StartToShownMainWindow(benchmark::State& state) {
  Home home;
  QStringList arguments;
  QString listTitle = QStringLiteral("Mirtel Quorin");
  if (state.range(0) > 0) {
    const QString list = home.dir.filePath(QStringLiteral("big.qrl"));
    QFile file(list);
    file.open(QIODevice::WriteOnly);
    for (int i = 0; i < state.range(0); ++i)
      file.write(QStringLiteral("/home/user/music/album %1/track.mp3//Artist - Song %1\r\n").arg(i).toUtf8());
    file.close();
    arguments << list;
    listTitle = QStringLiteral("Quorin - PlayList - big.qrl");
  }
  long rss = 0;
  for (auto _ : state) {
    QProcess program;
    program.setProcessEnvironment(home.env);
    QElapsedTimer clock;
    clock.start();
    program.start(QStringLiteral(QUORIN_BINARY), arguments);
    program.waitForStarted();
    QDeadlineTimer deadline(20000);
    while (!(windowShown(QStringLiteral("Mirtel Quorin")) && windowShown(listTitle)) && !deadline.hasExpired()) {
    }
    state.SetIterationTime(clock.nsecsElapsed() / 1e9);
    rss = residentKiB(program.processId());
    program.kill();
    program.waitForFinished();
  }
  state.counters["rss_MB"] = rss / 1024.0;
}
BENCHMARK(BM_StartToShownMainWindow)->Arg(0)->Arg(65535)->UseManualTime()->Iterations(5)
    ->Repetitions(3)->Unit(benchmark::kMillisecond)->ReportAggregatesOnly();
}  // namespace

int main(int argc, char** argv) { return bench::run(argc, argv, bench::Kind::Console); }
