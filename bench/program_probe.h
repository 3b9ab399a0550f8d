#pragma once
// What the start benchmarks read from outside the real program: its windows
// (xdotool), its memory (/proc), whether it has settled, and the sound it
// plays into a null sink of the benchmark's own (pactl, parecord).

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <cstdlib>
#include <optional>

namespace probe {

inline QString run(const QString& program, const QStringList& arguments) {
  QProcess tool;
  tool.start(program, arguments);
  tool.waitForFinished(10000);
  return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

// The first visible window of the process with exactly this title, or 0.
inline QString window(qint64 pid, const QString& title) {
  return run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                         QStringLiteral("--pid"), QString::number(pid), QStringLiteral("--name"),
                                         QLatin1Char('^') + QRegularExpression::escape(title) + QLatin1Char('$')})
      .section(QLatin1Char('\n'), 0, 0);
}

// Memory of the process in KiB, from /proc.
struct Memory {
  long rss = -1;
  long anonymous = -1;
};
inline long field(const QByteArray& text, const char* name) {
  for (const QByteArray& line : text.split('\n'))
    if (line.startsWith(name)) return line.mid(int(qstrlen(name))).trimmed().split(' ').first().toLong();
  return -1;
}
inline Memory memory(qint64 pid) {
  QFile status(QStringLiteral("/proc/%1/status").arg(pid));
  QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
  Memory m;
  if (status.open(QIODevice::ReadOnly)) m.rss = field(status.readAll(), "VmRSS:");
  if (rollup.open(QIODevice::ReadOnly)) m.anonymous = field(rollup.readAll(), "Anonymous:");
  return m;
}

inline bool mapsLibrary(qint64 pid, const char* name) {
  QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
  return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(name);
}

// CPU time of the process in clock ticks.
inline long cpuTicks(qint64 pid) {
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return -1;
  const QByteArray text = stat.readAll();
  const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
  return fields.size() > 12 ? fields[11].toLong() + fields[12].toLong() : -1;
}

// Waits until the process has used less than 2 % of a core over a whole second.
inline void waitSettled(qint64 pid, int timeoutMs = 20000) {
  QDeadlineTimer deadline(timeoutMs);
  long before = cpuTicks(pid);
  while (!deadline.hasExpired()) {
    QThread::msleep(1000);
    const long now = cpuTicks(pid);
    if (now - before < 2) return;
    before = now;
  }
}

// Folders of its own for the program, with an all-zero settings record.
struct Home {
  QTemporaryDir dir;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  Home() {
    for (const char* name : {"config/mirtel-quorin", "data", "runtime"})
      QDir().mkpath(dir.filePath(QString::fromLatin1(name)));
    QFile::setPermissions(dir.filePath(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QFile settings(dir.filePath(QStringLiteral("config/mirtel-quorin/Mirtel Quorin.ini")));
    if (settings.open(QIODevice::WriteOnly)) settings.write(QByteArray(2076, '\0'));
    env.insert(QStringLiteral("HOME"), dir.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.filePath(QStringLiteral("runtime")));
  }
  // A list of `entries` lines shaped like a real one.
  QString bigList(int entries) const {
    const QString path = dir.filePath(QStringLiteral("big.qrl"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    for (int i = 0; i < entries; ++i)
      file.write(QStringLiteral("/home/user/music/album %1/track.mp3//Artist - Song %1\r\n").arg(i).toUtf8());
    return path;
  }
};

// A null sink of this benchmark's own, its monitor recorded from construction
// on; each block of samples is stamped with the time it arrived.
class SoundAtSink {
 public:
  static constexpr int kRate = 44100;
  SoundAtSink() : name_(QStringLiteral("quorin_bench_%1").arg(QCoreApplication::applicationPid())) {
    module_ = run(QStringLiteral("pactl"), {QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                                            QStringLiteral("sink_name=") + name_, QStringLiteral("rate=%1").arg(kRate)});
    clock_.start();
    QObject::connect(&record_, &QProcess::readyReadStandardOutput, [this] { take(); });
  }
  ~SoundAtSink() {
    stop();
    if (!module_.isEmpty()) run(QStringLiteral("pactl"), {QStringLiteral("unload-module"), module_});
  }
  const QString& name() const { return name_; }

  // Starts recording; true once samples flow.
  bool start() {
    frames_ = 0;
    loudAt_.reset();
    record_.start(QStringLiteral("parecord"),
                  {QStringLiteral("--raw"), QStringLiteral("--latency-msec=20"),
                   QStringLiteral("--device=") + name_ + QStringLiteral(".monitor"), QStringLiteral("--format=s16le"),
                   QStringLiteral("--rate=%1").arg(kRate), QStringLiteral("--channels=1")});
    if (!record_.waitForStarted(10000)) return false;
    QDeadlineTimer deadline(10000);
    while (frames_ == 0 && !deadline.hasExpired()) record_.waitForReadyRead(100);
    return frames_ > 0;
  }
  void stop() {
    if (record_.state() == QProcess::NotRunning) return;
    record_.terminate();
    if (!record_.waitForFinished(5000)) record_.kill();
    record_.waitForFinished(2000);
  }
  // Milliseconds on this object's clock at which the first loud sample played.
  std::optional<double> waitForSound(int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!loudAt_ && !deadline.hasExpired()) record_.waitForReadyRead(50);
    return loudAt_;
  }
  double nowMs() const { return clock_.nsecsElapsed() / 1e6; }

 private:
  void take() {
    const double arrived = nowMs();
    const QByteArray block = record_.readAllStandardOutput();
    const auto* samples = reinterpret_cast<const int16_t*>(block.constData());
    const qsizetype count = block.size() / 2;
    for (qsizetype i = 0; i < count && !loudAt_; ++i)
      if (std::abs(int(samples[i])) > 328)  // 1 % of full scale
        loudAt_ = arrived - double(count - i) * 1000.0 / kRate;
    frames_ += count;
  }
  QString name_, module_;
  QProcess record_;
  QElapsedTimer clock_;
  qint64 frames_ = 0;
  std::optional<double> loudAt_;
};

}  // namespace probe
