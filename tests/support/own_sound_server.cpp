// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/own_sound_server.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <algorithm>
#include <csignal>
#include <vector>

#include <sys/types.h>

#include "support/run_tool.h"

namespace {
// The parent of a process, from /proc; 0 when it cannot be read.
pid_t parentOf(pid_t pid) {
  // Runs a sound server for the tests through a script and directs clients to it. start passes the
  // script a folder and waits for a "ready" file there; clients then use the socket in that
  // folder, through pactl or through a Use, which changes the environment for as long as it lives.
  // freeze and thaw signal the processes below the script, found by following parents in /proc.
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return 0;
  const QByteArray line = stat.readAll();
  // "pid (name) state ppid ...": the name may hold spaces and parentheses.
  const qsizetype close = line.lastIndexOf(')');
  if (close < 0) return 0;
  // Skips the parenthesis and the space after it: "12 (a b) S 7 ..." splits into "S", "7" and so
  // on, so the parent is field 1.
  const QList<QByteArray> fields = line.mid(close + 2).split(' ');
  return fields.size() > 1 ? pid_t(fields[1].toLong()) : 0;
}

// Every process under root, root left out.
std::vector<pid_t> descendantsOf(pid_t root) {
  std::vector<pid_t> found{root};
  bool grew = true;
  const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
  std::vector<pid_t> all;
  for (const QString& e : entries)
    if (bool ok = false; e.toInt(&ok) > 0 && ok) all.push_back(pid_t(e.toInt()));
  // Repeats until a pass adds nothing, since a child may be listed before its parent: if 50 is a
  // child of 60 and 60 of root, the first pass finds 60 and the second 50.
  while (grew) {
    grew = false;
    for (pid_t pid : all)
      if (std::find(found.begin(), found.end(), pid) == found.end() &&
          std::find(found.begin(), found.end(), parentOf(pid)) != found.end()) {
        found.push_back(pid);
        grew = true;
      }
  }
  found.erase(found.begin());
  return found;
}
}  // namespace

OwnSoundServer::~OwnSoundServer() { stop(); }

bool OwnSoundServer::start() {
  // A file left by an earlier start would end the wait below before the new server is up.
  QFile::remove(folder_.filePath(QStringLiteral("ready")));
  script_.setProcessChannelMode(QProcess::ForwardedChannels);
  script_.start(QStringLiteral(QUORIN_TEST_DIR "/../scripts/test-sound-server"), {folder_.path()});
  if (!script_.waitForStarted(10000)) return false;
  return QTest::qWaitFor([&] { return QFile::exists(folder_.filePath(QStringLiteral("ready"))); }, kServerWaitMs);
}

void OwnSoundServer::stop() {
  if (script_.state() == QProcess::NotRunning) return;
  // A stopped process does not act on a termination signal until it is continued, so frozen ones
  // are resumed first.
  thaw();
  script_.terminate();
  if (!script_.waitForFinished(kServerWaitMs)) script_.kill();
  script_.waitForFinished(5000);
}

std::vector<pid_t> OwnSoundServer::signalAll(int signal) {
  if (script_.state() == QProcess::NotRunning) return {};
  // Looked up anew for each signal, so processes started since the last one are included. The
  // script itself gets none.
  const std::vector<pid_t> pids = descendantsOf(pid_t(script_.processId()));
  for (pid_t pid : pids) ::kill(pid, signal);
  return pids;
}

std::vector<pid_t> OwnSoundServer::freeze() {
  frozen_ = true;
  return signalAll(SIGSTOP);
}

void OwnSoundServer::thaw() {
  if (!frozen_) return;
  signalAll(SIGCONT);
  frozen_ = false;
}

QByteArray OwnSoundServer::address() const {
  return "unix:" + QFile::encodeName(folder_.filePath(QStringLiteral("pulse.sock")));
}

QString OwnSoundServer::pactl(const QStringList& arguments) const {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // Set on a copy, so pactl reaches this server without a Use and the test's own environment stays
  // as it is.
  env.insert(QStringLiteral("PULSE_SERVER"), QString::fromUtf8(address()));
  const ToolResult r = runTool(QStringLiteral("pactl"), arguments, 10000, env, ToolOutput::Apart);
  return r.exitCode == 0 ? r.out : QString();
}

OwnSoundServer::Use::Use(const OwnSoundServer& server)
    : pulse_(qgetenv("PULSE_SERVER")),
      pipewire_(qgetenv("PIPEWIRE_RUNTIME_DIR")),
      hadPipewire_(qEnvironmentVariableIsSet("PIPEWIRE_RUNTIME_DIR")) {
  // The old values were saved by the initialisers above, before this overwrites them. hadPipewire_
  // is kept because qgetenv gives an empty result for both an unset and an empty variable.
  qputenv("PULSE_SERVER", server.address());
  qputenv("PIPEWIRE_RUNTIME_DIR", QFile::encodeName(server.folder()));
}

OwnSoundServer::Use::~Use() {
  qputenv("PULSE_SERVER", pulse_);
  if (hadPipewire_) qputenv("PIPEWIRE_RUNTIME_DIR", pipewire_);
  else qunsetenv("PIPEWIRE_RUNTIME_DIR");
}
