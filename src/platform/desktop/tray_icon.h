// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A notification-area icon with a hint, a menu, and click events.

#include <QIcon>
#include <QString>
#include <functional>
#include <memory>

class QMenu;

class TrayIcon {
 public:
  virtual ~TrayIcon() = default;
  virtual void setHint(const QString& hint) = 0;
  virtual QString hint() const = 0;
  virtual void setActive(bool active) = 0;  // in the notification area or not
  virtual bool isActive() const = 0;
  virtual void setMenu(QMenu* menu) = 0;
  std::function<void()> onClick;        // left press and release; also the first press of a double click
  std::function<void()> onDoubleClick;
};

class TrayIconFactory {
 public:
  virtual ~TrayIconFactory() = default;
  virtual std::unique_ptr<TrayIcon> create(const QIcon& picture) = 0;
  // False where the desktop has no notification area at all.
  virtual bool isTrayAvailable() const = 0;
  // The notification area may have come or gone (a panel ended or started).
  std::function<void()> onAvailabilityChanged;
};
