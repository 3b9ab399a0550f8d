// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop/url_opener.h"

#include <QDesktopServices>
#include <QUrl>

void DesktopUrlOpener::open(const QString& link) {
  // The result is not looked at: a link that cannot be opened changes nothing.
  QDesktopServices::openUrl(QUrl(link));
}
