// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop/xdg_key_files.h"

#include <QDir>
#include <fnmatch.h>

namespace xdg {

// Reads and edits the text formats behind the file associations and finds the folders they live
// in. keyValue looks a key up in decoded text, while withKeyValue edits raw bytes, so lines it
// does not touch keep their encoding. execValue builds a command in two layers, quoting first and
// key file escapes on top, and execArguments takes them off in the opposite order. matchGlobs
// picks the best line of one glob list. The folder functions at the end take absolute paths from
// the environment or fall back to defaults.
std::optional<QString> keyValue(const QString& fileText, const QString& group, const QString& key) {
  const QString header = QLatin1Char('[') + group + QLatin1Char(']');
  bool inGroup = false;
  for (QStringView line : QStringView(fileText).split(QLatin1Char('\n'))) {
    if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    if (line.startsWith(QLatin1Char('['))) {
      inGroup = line.trimmed() == header;
      continue;
    }
    if (!inGroup || line.startsWith(QLatin1Char('#'))) continue;
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    // The whole key must match, so "Name[de]" is not taken for "Name". The value starts after the
    // first "=", and later ones belong to it: "Exec=env A=b" gives "env A=b".
    if (equals < 0 || line.left(equals).trimmed() != key) continue;
    QStringView value = line.mid(equals + 1);
    while (value.startsWith(QLatin1Char(' ')) || value.startsWith(QLatin1Char('\t'))) value = value.mid(1);
    return value.toString();
  }
  return std::nullopt;
}

// Replaces the key's first line in the group, or adds a line to the group, or appends a new group,
// in that order of choice.
QByteArray withKeyValue(const QByteArray& fileBytes, const QByteArray& group, const QByteArray& key,
                        const QByteArray& value) {
  const QByteArray header = '[' + group + ']';
  const QByteArray entry = key + '=' + value;
  QList<QByteArray> lines = fileBytes.split('\n');
  const bool endsWithNewline = fileBytes.isEmpty() || fileBytes.endsWith('\n');
  // Splitting "a\n" gives "a" and an empty piece; dropping that piece keeps the join from adding a
  // blank line.
  if (endsWithNewline) lines.removeLast();

  qsizetype groupStart = -1, insertAt = -1;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const QByteArray line = lines[i].endsWith('\r') ? lines[i].chopped(1) : lines[i];
    if (line.startsWith('[')) {
      if (groupStart >= 0) break;  // the group ended
      if (line.trimmed() == header) {
        groupStart = i;
        insertAt = i + 1;
      }
      continue;
    }
    if (groupStart < 0) continue;
    // A new entry goes after the group's last line that is not blank, so the blank lines before
    // the next group stay below it. With the header at 0, an entry at 1 and a blank at 2, it is
    // inserted at 2.
    if (!line.trimmed().isEmpty()) insertAt = i + 1;
    const qsizetype equals = line.indexOf('=');
    if (!line.startsWith('#') && equals >= 0 && line.left(equals).trimmed() == key) {
      lines[i] = entry;
      return lines.join('\n') + (endsWithNewline ? QByteArray("\n") : QByteArray());
    }
  }
  if (groupStart >= 0) {
    lines.insert(insertAt, entry);
  } else {
    // Sets the new group off with a blank line, unless the file is empty or already ends with one.
    if (!lines.isEmpty() && !lines.last().trimmed().isEmpty()) lines.append(QByteArray());
    lines.append(header);
    lines.append(entry);
  }
  return lines.join('\n') + '\n';
}

QString quoteExecArgument(const QString& argument) {
  static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
  QString doubled = argument;
  // A single "%" would start a field code in an Exec value, so a literal one is doubled.
  doubled.replace(QLatin1Char('%'), QStringLiteral("%%"));
  // An empty argument must be written as two quotes, or it would vanish between the spaces.
  bool needsQuotes = doubled.isEmpty();
  for (QChar c : doubled)
    if (reserved.contains(c)) needsQuotes = true;
  if (!needsQuotes) return doubled;
  QString quoted = QStringLiteral("\"");
  for (QChar c : doubled) {
    // Within double quotes these four still need a backslash: /a$b/p becomes "/a\$b/p".
    if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
      quoted += QLatin1Char('\\');
    quoted += c;
  }
  return quoted + QLatin1Char('"');
}

QString execValue(const QString& programPath) {
  // The string escapes of a key file come on top of the quoting.
  const QString logical = quoteExecArgument(programPath) + QStringLiteral(" %f");
  QString escaped;
  // Doubles the backslashes of the quoting as well: "/a\$b/p" %f is stored as "/a\\$b/p" %f.
  for (QChar c : logical) {
    if (c == QLatin1Char('\\')) escaped += QStringLiteral("\\\\");
    else if (c == QLatin1Char('\n')) escaped += QStringLiteral("\\n");
    else if (c == QLatin1Char('\t')) escaped += QStringLiteral("\\t");
    else if (c == QLatin1Char('\r')) escaped += QStringLiteral("\\r");
    else escaped += c;
  }
  return escaped;
}

std::optional<QStringList> execArguments(const QString& value) {
  // The string escapes of a key file first.
  QString logical;
  for (qsizetype i = 0; i < value.size(); ++i) {
    const QChar c = value[i];
    // A lone backslash at the very end has nothing to escape and is kept.
    if (c != QLatin1Char('\\') || i + 1 == value.size()) {
      logical += c;
      continue;
    }
    const QChar next = value[++i];
    if (next == QLatin1Char('s')) logical += QLatin1Char(' ');
    else if (next == QLatin1Char('n')) logical += QLatin1Char('\n');
    else if (next == QLatin1Char('t')) logical += QLatin1Char('\t');
    else if (next == QLatin1Char('r')) logical += QLatin1Char('\r');
    else logical += next;
  }
  QStringList arguments;
  QString current;
  // Tells an empty quoted argument, which must be kept, from a mere gap between arguments.
  bool inArgument = false;
  for (qsizetype i = 0; i < logical.size(); ++i) {
    const QChar c = logical[i];
    if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n')) {
      if (inArgument) arguments << current;
      current.clear();
      inArgument = false;
      continue;
    }
    inArgument = true;
    // Quotes may open in the middle of an argument: a"b c"d is the one argument "ab cd".
    if (c == QLatin1Char('"')) {
      bool closed = false;
      for (++i; i < logical.size(); ++i) {
        const QChar q = logical[i];
        if (q == QLatin1Char('"')) {
          closed = true;
          break;
        }
        if (q == QLatin1Char('\\')) {
          if (++i == logical.size()) return std::nullopt;
          current += logical[i];
        } else if (q == QLatin1Char('`') || q == QLatin1Char('$')) {
          // Inside quotes these two must be escaped, so a bare one makes the whole value invalid.
          return std::nullopt;
        } else if (q == QLatin1Char('%') && i + 1 < logical.size() && logical[i + 1] == QLatin1Char('%')) {
          current += QLatin1Char('%');
          ++i;
        } else {
          current += q;
        }
      }
      if (!closed) return std::nullopt;
    } else if (c == QLatin1Char('%') && i + 1 < logical.size() && logical[i + 1] == QLatin1Char('%')) {
      current += QLatin1Char('%');
      ++i;
    } else {
      current += c;
    }
  }
  if (inArgument) arguments << current;
  return arguments;
}

namespace {
bool hasWildcard(QStringView text) {
  return text.contains(QLatin1Char('*')) || text.contains(QLatin1Char('?')) || text.contains(QLatin1Char('['));
}

// A lone "*" takes the suffix path with an empty suffix and so matches each name.
bool globMatches(QStringView glob, const QString& fileName, bool caseSensitive) {
  const Qt::CaseSensitivity cs = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
  // Nearly every glob is "*.ext" or a plain name.
  if (glob.startsWith(QLatin1Char('*')) && !hasWildcard(glob.mid(1))) return fileName.endsWith(glob.mid(1), cs);
  if (!hasWildcard(glob)) return fileName.compare(glob, cs) == 0;
  // The C library's shell-style matcher: "*", "?" and bracket expressions,
  // with no pattern compiler to load at the start.
  return ::fnmatch(glob.toUtf8().constData(), fileName.toUtf8().constData(), caseSensitive ? 0 : FNM_CASEFOLD) == 0;
}
}  // namespace

// Weighted lines read "weight:type:glob" with optional flags, the others "type:glob"; lines that
// are too short or have a bad weight are skipped. At equal weight the longer glob wins, so for
// "a.tar.gz" the glob "*.tar.gz" (8) beats "*.gz" (4). A full tie keeps the earlier line.
std::optional<GlobMatch> matchGlobs(const QString& globsText, bool weighted, const QString& fileName) {
  std::optional<GlobMatch> best;
  for (QStringView line : QStringView(globsText).split(QLatin1Char('\n'))) {
    if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
    const QList<QStringView> fields = line.split(QLatin1Char(':'));
    if (fields.size() < (weighted ? 3 : 2)) continue;
    int weight = 50;
    qsizetype at = 0;
    if (weighted) {
      bool ok = false;
      weight = fields[0].toInt(&ok);
      if (!ok) continue;
      at = 1;
    }
    const QStringView type = fields[at];
    const QStringView glob = fields[at + 1];
    const bool caseSensitive = weighted && fields.size() > 3 && fields[3].contains(QStringLiteral("cs"));
    if (glob == QStringLiteral("__NOGLOBS__")) continue;
    if (!globMatches(glob, fileName, caseSensitive)) continue;
    if (!best || weight > best->weight || (weight == best->weight && glob.size() > best->globLength))
      best = GlobMatch{weight, int(glob.size()), type.toString()};
  }
  return best;
}

namespace {
// A relative or empty value counts as unset.
QString absoluteOr(const char* variable, const QString& fallback) {
  const QString value = qEnvironmentVariable(variable);
  return value.startsWith(QLatin1Char('/')) ? value : fallback;
}
QStringList absoluteList(const char* variable, const QString& fallback) {
  QStringList result;
  // The fallback replaces the list only when its value does not begin with a slash; after that,
  // relative items are dropped one by one: "/a:b:/c/" gives "/a" and "/c".
  for (const QString& dir : absoluteOr(variable, fallback).split(QLatin1Char(':'), Qt::SkipEmptyParts))
    if (dir.startsWith(QLatin1Char('/'))) result << QDir::cleanPath(dir);
  return result;
}
}  // namespace

QString dataHome() { return absoluteOr("XDG_DATA_HOME", QDir::homePath() + QStringLiteral("/.local/share")); }
QString configHome() { return absoluteOr("XDG_CONFIG_HOME", QDir::homePath() + QStringLiteral("/.config")); }
QString stateHome() { return absoluteOr("XDG_STATE_HOME", QDir::homePath() + QStringLiteral("/.local/state")); }
QString cacheHome() { return absoluteOr("XDG_CACHE_HOME", QDir::homePath() + QStringLiteral("/.cache")); }
// The user's folder must stay first, since the lookups let earlier folders win.
QStringList dataDirs() {
  return QStringList{dataHome()} + absoluteList("XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share"));
}
QStringList configDirs() { return QStringList{configHome()} + absoluteList("XDG_CONFIG_DIRS", QStringLiteral("/etc/xdg")); }
}  // namespace xdg
