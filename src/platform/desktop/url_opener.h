// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The desktop's "open" for a link (web address or mailto:).

#include <QString>

class UrlOpener {
 public:
  virtual ~UrlOpener() = default;
  virtual void open(const QString& link) = 0;
};

class DesktopUrlOpener : public UrlOpener {
 public:
  void open(const QString& link) override;
};
