#pragma once
// A command-line tool run to its end while the event loop goes on.

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

struct ToolResult {
  int exitCode = -1;  // -1: did not start, crashed or did not end in time
  QString out;        // standard output and error together
};

ToolResult runTool(const QString& program, const QStringList& arguments, int timeoutMs = 60000,
                   const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment());
