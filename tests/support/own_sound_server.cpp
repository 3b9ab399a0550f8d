#include "support/own_sound_server.h"

#include <QFile>
#include <QTest>
#include <csignal>
#include <vector>

namespace {
constexpr int kServerWaitMs = 20000;

// The processes under pid, read from /proc, the deepest last.
void descendants(qint64 pid, std::vector<qint64>& out) {
  QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(pid));
  if (!children.open(QIODevice::ReadOnly)) return;
  for (const QByteArray& child : children.readAll().split(' ')) {
    bool ok = false;
    const qint64 id = child.trimmed().toLongLong(&ok);
    if (!ok) continue;
    out.push_back(id);
    descendants(id, out);
  }
}
}  // namespace

OwnSoundServer::~OwnSoundServer() { stop(); }

bool OwnSoundServer::start() {
  QFile::remove(folder_.filePath(QStringLiteral("ready")));
  script_.setProcessChannelMode(QProcess::ForwardedChannels);
  script_.start(QStringLiteral(QUORIN_TEST_DIR "/../scripts/test-sound-server"), {folder_.path()});
  if (!script_.waitForStarted(10000)) return false;
  return QTest::qWaitFor([&] { return QFile::exists(folder_.filePath(QStringLiteral("ready"))); }, kServerWaitMs);
}

void OwnSoundServer::stop() {
  if (script_.state() == QProcess::NotRunning) return;
  hold(false);
  script_.terminate();
  if (!script_.waitForFinished(kServerWaitMs)) script_.kill();
  script_.waitForFinished(5000);
}

void OwnSoundServer::hold(bool held) {
  if (script_.state() == QProcess::NotRunning) return;
  std::vector<qint64> pids;
  descendants(script_.processId(), pids);
  for (qint64 pid : pids) ::kill(pid_t(pid), held ? SIGSTOP : SIGCONT);
}

QByteArray OwnSoundServer::address() const {
  return "unix:" + QFile::encodeName(folder_.filePath(QStringLiteral("pulse.sock")));
}
