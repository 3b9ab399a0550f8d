// SPDX-License-Identifier: GPL-3.0-or-later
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
  // For a path read as Windows-1251: its bytes, which name the file where no
  // file has the decoded name (text::decodeFileName makes the path of them).
  // Views into the bytes read, valid while they are. Empty, or as long as
  // paths with empty views for the other lines.
  QList<QByteArrayView> pathBytes;
  ListEncoding encoding = ListEncoding::Utf8;  // what the file was read in
};

namespace playlist_file {

// The text lines of a file: a NUL byte ends the text; CR LF, a lone CR and a
// lone LF end a line; the end of the file ends the last line, and a final line
// end adds no empty line. Each line is read on its own: valid UTF-8 as UTF-8,
// anything else as Windows-1251; a byte-order mark at its start is dropped.
// *encoding is Windows-1251 when some line was read so and none held UTF-8
// beyond ASCII, else UTF-8.
QStringList splitLines(const QByteArray& bytes, ListEncoding* encoding = nullptr);

// The entries of a .qrl file. Leading blanks of a line and trailing blanks of
// a path are dropped; lines without "//" add no entry; the description is
// everything after the first "//", kept as it stands. The encoding is judged
// by the lines that give entries.
PlaylistEntries read(const QByteArray& bytes);
// The same entries, from a file that is valid UTF-8 throughout (its encoding
// is then UTF-8), put into `into` as they stand, without decoding them. False,
// with `into` untouched, for any other file.
bool readUtf8(const QByteArray& bytes, EntryStore& into);

// The bytes of a .qrl file, CR LF after every line, nothing for an empty list,
// in `wanted` where every character fits it, else in UTF-8; *used tells which.
// A path ending in "/" gets a blank before the separator, which reading drops,
// so that the slash does not merge into it. The lists must be equally long.
QByteArray write(const QStringList& paths, const QStringList& descriptions,
                 ListEncoding wanted = ListEncoding::Utf8, ListEncoding* used = nullptr);
// The same bytes from entries held as UTF-8, copied without decoding them.
QByteArray writeUtf8(const EntryStore& entries);

// The text with the blanks (character 32, not tabs) at its end removed.
QString trimTrailingBlanks(const QString& text);

}  // namespace playlist_file
