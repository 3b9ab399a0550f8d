// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A StatusNotifierWatcher of the test's own, with a host registered, on a
// bus of the test's own: the D-Bus tray that KDE Plasma, GNOME's AppIndicator
// and most current panels run. Programs on that bus put their tray icons
// here (Qt does when the watcher is there as it starts), and the test clicks
// them as a panel does, by calling the items' Activate.
//
// The watcher answers on a thread of its own, so a test that blocks (in
// waitForFinished of a tool) never holds up a program's call to it.

#include <QDBusConnection>
#include <QMutex>
#include <QStringList>
#include <QThread>
#include <memory>

class WatcherObject;

class StatusNotifierWatcher {
 public:
  explicit StatusNotifierWatcher(const QString& busAddress);
  ~StatusNotifierWatcher();
  StatusNotifierWatcher(const StatusNotifierWatcher&) = delete;
  StatusNotifierWatcher& operator=(const StatusNotifierWatcher&) = delete;

  bool isRunning() const { return running_; }
  // The bus names of the registered items, in the order their program made
  // them (Qt numbers its icons as it creates them).
  QStringList items() const;
  // One click of a panel on the item; clicks sent together reach the
  // program one right after the other, as a double click does.
  void click(const QString& item, int times = 1);
  // The panel ends: the watcher leaves the bus.
  void stop();

 private:
  QString connectionName_;
  QDBusConnection bus_;
  QThread thread_;
  WatcherObject* object_ = nullptr;
  bool running_ = false;
};
