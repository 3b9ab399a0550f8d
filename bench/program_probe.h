// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the start benchmarks read from outside the real program: its windows
// (xdotool), its memory (/proc) and whether it has settled. The sound it
// plays is recorded with the tests' SinkRecording.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

namespace probe {

inline QString run(const QString& program, const QStringList& arguments) {
  QProcess tool;
  tool.start(program, arguments);
  tool.waitForFinished(10000);
  return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

// The first visible window of the process with exactly this title, or 0.
inline QString window(qint64 pid, const QString& title) {
  // --all: xdotool's default is any one of the conditions, which would take
  // the process's other windows too.
  return run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--all"),
                                         QStringLiteral("--onlyvisible"), QStringLiteral("--pid"), QString::number(pid), QStringLiteral("--name"),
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

}  // namespace probe
