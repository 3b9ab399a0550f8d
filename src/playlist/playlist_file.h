#pragma once
// The .qrl playlist format: one line per entry, path + "//" + description,
// CR LF after every line. Plain functions over bytes, no windows.

#include <QByteArray>
#include <QStringList>

#include "playlist/list_encoding.h"

class EntryStore;

struct PlaylistEntries {
  QStringList paths;
  QStringList descriptions;  // as long as paths
  ListEncoding encoding = ListEncoding::Utf8;  // what the file was read in
};

namespace playlist_file {

// The text lines of a file: a NUL byte ends the text; CR LF, a lone CR and a
// lone LF end a line; the end of the file ends the last line, and a final line
// end adds no empty line. Bytes that are not valid UTF-8 are read as
// Windows-1251.
QStringList splitLines(const QByteArray& bytes);

// The entries of a .qrl file. Leading blanks of a line and trailing blanks of
// a path are dropped; lines without "//" add no entry; the description is
// everything after the first "//", kept as it stands.
PlaylistEntries read(const QByteArray& bytes);

// The bytes of a .qrl file: UTF-8, CR LF after every line, nothing for an
// empty list. The lists must be equally long.
QByteArray write(const QStringList& paths, const QStringList& descriptions);
// The same bytes from entries held as UTF-8, copied without decoding them.
QByteArray writeUtf8(const EntryStore& entries);

// The text with the blanks (character 32, not tabs) at its end removed.
QString trimTrailingBlanks(const QString& text);

}  // namespace playlist_file
