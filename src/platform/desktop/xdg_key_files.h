// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The small pieces of the XDG file formats the association needs: key files
// (desktop entries, mimeapps.list), the Exec quoting of desktop entries and
// the glob lists of the shared MIME database.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace xdg {
// The raw value of key in group of a key file ("Key=Value"; blanks round
// the '=' ignored), as it stands in the file. Nothing when absent.
std::optional<QString> keyValue(const QString& fileText, const QString& group, const QString& key);

// The key file with key set to value in group. Every other line stays as it
// was, byte for byte; a missing group is added at the end. Keys and group
// names are ASCII, so this works on the bytes and never re-encodes the rest.
QByteArray withKeyValue(const QByteArray& fileBytes, const QByteArray& group, const QByteArray& key,
                        const QByteArray& value);

// One argument of an Exec line: quoted only when it holds a reserved
// character, with '%' doubled so it is no field code.
QString quoteExecArgument(const QString& argument);
// The Exec value as it is written into the file (the string escapes applied).
QString execValue(const QString& programPath);
// The arguments of an Exec value as it stands in the file: the string escapes
// and the quoting undone, "%%" made "%", field codes kept as they are
// ("%f"). Nothing when the value is malformed (an open quote, a bare
// reserved character inside quotes).
std::optional<QStringList> execArguments(const QString& execValue);

// The MIME type that a glob list (globs2 "weight:type:glob[:flags]" or the
// older globs "type:glob") gives a file name, with its weight. Nothing when no
// glob matches.
struct GlobMatch {
  int weight = 0;
  int globLength = 0;
  QString type;
};
std::optional<GlobMatch> matchGlobs(const QString& globsText, bool weighted, const QString& fileName);

// The folders of the XDG base directories, most important first.
QString dataHome();
QString configHome();
QString stateHome();
QString cacheHome();
QStringList dataDirs();    // dataHome() first, then $XDG_DATA_DIRS
QStringList configDirs();  // configHome() first, then $XDG_CONFIG_DIRS
}  // namespace xdg
