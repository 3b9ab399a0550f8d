// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A D-Bus bus of one test's own (a dbus-daemon on a socket in a temporary
// folder), so that tests running side by side never meet on the shared
// session bus, where each would claim the same names.

#include <QDBusConnection>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

class PrivateBus {
 public:
  PrivateBus();  // waits until the bus answers
  ~PrivateBus();
  PrivateBus(const PrivateBus&) = delete;
  PrivateBus& operator=(const PrivateBus&) = delete;

  bool isRunning() const { return !address_.isEmpty(); }
  QString address() const { return address_; }
  // A connection of this process to the bus; each name is a connection of its own.
  QDBusConnection connect(const QString& name);
  // The system environment with this bus as the session bus, for tools.
  QProcessEnvironment environment() const;

 private:
  QTemporaryDir dir_;
  QProcess daemon_;
  QString address_;
  QStringList names_;
};
