// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Tray icons on QSystemTrayIcon, on either kind of tray Qt speaks to: an
// XEmbed tray, which reports double clicks, or a StatusNotifierItem host
// over D-Bus (KDE Plasma, GNOME's AppIndicator, most current panels), where
// every click is the same activation and double clicks are told apart here.

#include <memory>

#include "platform/desktop/tray_icon.h"

class QtTrayIconFactory : public TrayIconFactory {
 public:
  QtTrayIconFactory();
  ~QtTrayIconFactory() override;
  std::unique_ptr<TrayIcon> create(const QIcon& picture) override;
  bool isTrayAvailable() const override;

 private:
  struct Watch;
  // Called as an icon first goes into the tray; true where clicks are paired here.
  bool firstIconMade();
  std::unique_ptr<Watch> watch_;  // made with the first icon in the tray
  int usesStatusNotifier_ = -1;   // decided with the first icon, as Qt decides
};
