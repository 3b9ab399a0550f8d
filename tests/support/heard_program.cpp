// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/heard_program.h"

#include <gtest/gtest.h>

void HeardProgram::startOn(const QString& list, const QStringList& windows) {
  ASSERT_TRUE(sink.loaded());
  ASSERT_TRUE(recording.start(sink.name())) << "parecord records nothing";
  program.environment().insert(QStringLiteral("PULSE_SINK"), sink.name());
  program.start({list});
  for (const QString& title : windows) ASSERT_TRUE(program.waitForWindow(title, 15000)) << title.toStdString();
}
