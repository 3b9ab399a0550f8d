// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The command line's options, read before any display is opened or anything
// is handed over: "-h"/"--help", "--version", "--" (the end of the options),
// and an unknown "--..." that names no file. Every other argument keeps its
// meaning as a playlist or media file.

#include <QString>
#include <QStringList>
#include <functional>

namespace information_options {

struct Outcome {
  enum class Action { Run, Print, Fail };
  Action action = Action::Run;
  QString text;           // Print: for standard output; Fail: for standard error
  int exitCode = 0;       // Print 0, Fail 2
  QStringList arguments;  // Run: the arguments the player gets, "--" taken out
};

// exists tells whether an argument names an existing file or folder, so
// "--odd name.mp3" is still a file.
Outcome parse(const QStringList& arguments, const std::function<bool(const QString&)>& exists);

QString helpText();
QString versionText();

}  // namespace information_options
