// SPDX-License-Identifier: GPL-3.0-or-later
// One QApplication for every test binary; windows are drawn offscreen.

#include <gtest/gtest.h>

#include <QByteArray>
#include <clocale>

#include "platform/error_guard.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  ::testing::InitGoogleTest(&argc, argv);
  GuardedApplication application(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  std::setlocale(LC_NUMERIC, "C");
  return RUN_ALL_TESTS();
}
