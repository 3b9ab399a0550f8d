// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/private_bus.h"

// Starts a dbus-daemon on a socket in the temporary folder and takes the address it prints as the
// sign that it listens. When the start fails, the address stays empty, which is what isRunning()
// tests. Connections and tool environments are then built from that address, and destruction drops
// the connections before it ends the daemon they lead to.
PrivateBus::PrivateBus() {
  const QString socket = QStringLiteral("unix:path=") + dir_.filePath(QStringLiteral("bus"));
  daemon_.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1"),
                                                QStringLiteral("--address=") + socket});
  if (!daemon_.waitForStarted(5000)) return;
  // The daemon prints its address once it listens.
  while (!daemon_.canReadLine() && daemon_.state() == QProcess::Running) {
    // Ten seconds without output end the wait and leave the address empty.
    if (!daemon_.waitForReadyRead(10000)) break;
  }
  if (daemon_.canReadLine()) address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
}

PrivateBus::~PrivateBus() {
  for (const QString& name : names_) QDBusConnection::disconnectFromBus(name);
  if (daemon_.state() != QProcess::NotRunning) {
    daemon_.terminate();
    if (!daemon_.waitForFinished(5000)) {
      daemon_.kill();
      daemon_.waitForFinished(5000);
    }
  }
}

QDBusConnection PrivateBus::connect(const QString& name) {
  // Names are per process: make them unique to this bus.
  const QString unique = name + QLatin1Char('@') + address_;
  // Qt keeps named connections for the whole process, so the destructor needs the names to drop
  // them.
  names_ << unique;
  return QDBusConnection::connectToBus(address_, unique);
}

QProcessEnvironment PrivateBus::environment() const {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address_);
  return env;
}
