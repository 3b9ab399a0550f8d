/*
 * Declares the factory that supplies Qt's tray icons behind the TrayIcon interface.
 */
#pragma once
// Tray icons on QSystemTrayIcon.

#include "platform/tray_icon.h"

class QtTrayIconFactory : public TrayIconFactory {
 public:
  std::unique_ptr<TrayIcon> create(const QIcon& picture) override;
  bool isTrayAvailable() const override;
};
