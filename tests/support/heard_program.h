// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The real program started on a list and heard at a sink of the test's own:
// the recording runs before the start, so the first sound is not missed.
//
//   HeardProgram atSink;
//   ASSERT_NO_FATAL_FAILURE(atSink.startOn(list, {"Mirtel Quorin", "Quorin - PlayList - a.qrl"}));
//   ... atSink.program, atSink.recording ...

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include "support/program_under_test.h"
#include "support/sink_recording.h"

struct HeardProgram {
  ProgramUnderTest program;
  PrivateSink sink;
  SinkRecording recording;

  // Starts the program with `list` as its argument, played into the sink, and
  // waits until each of `windows` is shown.
  void startOn(const QString& list, const QStringList& windows) { start({list}, windows); }
  void start(const QStringList& arguments, const QStringList& windows);
  // The same with argument bytes, which need not be UTF-8.
  void startWithBytes(const QList<QByteArray>& arguments, const QStringList& windows);

 private:
  void listen();
  void waitFor(const QStringList& windows);
};
