// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/heard_program.h"

#include <gtest/gtest.h>

// Starts recording the private sink, directs the program there through PULSE_SINK, then starts it
// and waits for its windows.
void HeardProgram::listen() {
  ASSERT_TRUE(sink.loaded());
  ASSERT_TRUE(recording.start(sink.name())) << "parecord records nothing";
  program.environment().insert(QStringLiteral("PULSE_SINK"), sink.name());
}

void HeardProgram::waitFor(const QStringList& windows) {
  for (const QString& title : windows) ASSERT_TRUE(program.waitForWindow(title, 15000)) << title.toStdString();
}

void HeardProgram::start(const QStringList& arguments, const QStringList& windows) {
  // A failed ASSERT leaves only listen itself; this check returns from here too, so the program is
  // not started unheard.
  ASSERT_NO_FATAL_FAILURE(listen());
  program.start(arguments);
  waitFor(windows);
}

void HeardProgram::startWithBytes(const QList<QByteArray>& arguments, const QStringList& windows) {
  ASSERT_NO_FATAL_FAILURE(listen());
  program.startWithBytes(arguments);
  waitFor(windows);
}
