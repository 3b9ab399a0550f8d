// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/information_options.h"

namespace information_options {

// Sorts the command line into a text to print, an error, or a run with the arguments left over.
// parse goes through the arguments in order, and the first one that settles the outcome returns at
// once, dropping those before it. Nothing is printed here: the caller writes the text and ends
// with the exit code.
QString helpText() {
  return QStringLiteral(
      "Usage: quorin [OPTION]... [--] [PLAYLIST.qrl | MEDIA-FILE]\n"
      "A media player built round a playlist.\n"
      "\n"
      "  quorin             reopens the last playlist\n"
      "  quorin LIST.qrl    opens that playlist (an argument ending in \"qrl\")\n"
      "  quorin FILE        plays that file at once (any other argument of 5 or more characters)\n"
      "\n"
      "While the player runs, another start hands its arguments to it: a playlist\n"
      "is opened there, a media file is played there.\n"
      "\n"
      "  -h, --help     show this help and end\n"
      "      --version  show the version and end\n"
      "      --         end of the options: what follows is a file, even if it starts with -\n");
}

QString versionText() {
  return QStringLiteral("quorin (Mirtel Quorin) " QUORIN_VERSION "\n"
                        "License " QUORIN_LICENSE ": GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>\n");
}

Outcome parse(const QStringList& arguments, const std::function<bool(const QString&)>& exists) {
  Outcome outcome;
  bool options = true;
  for (const QString& argument : arguments) {
    // Only the first "--" is taken out: "-- -- a.mp3" leaves "--" and "a.mp3".
    if (options && argument == QLatin1String("--")) {
      options = false;
      continue;
    }
    if (options && (argument == QLatin1String("--help") || argument == QLatin1String("-h"))) {
      return {Outcome::Action::Print, helpText(), 0, {}};
    }
    if (options && argument == QLatin1String("--version")) {
      return {Outcome::Action::Print, versionText(), 0, {}};
    }
    // A single dash is not checked, so "-x" passes as a file. An exists that answers true for
    // everything turns this error off.
    if (options && argument.startsWith(QLatin1String("--")) && !exists(argument)) {
      return {Outcome::Action::Fail,
              QStringLiteral("quorin: unknown option %1\nTry 'quorin --help' for more information.\n").arg(argument), 2,
              {}};
    }
    outcome.arguments << argument;
  }
  return outcome;
}

}  // namespace information_options
