// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sleeper.h"

#include <QThread>

void ThreadSleeper::sleepMs(int milliseconds) {
  // Cast to unsigned long, a negative rest would become a huge wait.
  if (milliseconds > 0) QThread::msleep(static_cast<unsigned long>(milliseconds));
}
