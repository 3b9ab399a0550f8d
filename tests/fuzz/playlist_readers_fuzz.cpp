// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target for the two playlist readers. Any crash, sanitizer report
// or broken invariant ends the run with an artifact.

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "playlist/entry_store.h"
#include "playlist/playlist_file.h"
#include "playlist/winamp_list.h"

namespace {
void require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "broken invariant: %s\n", what);
  std::abort();
}

// A NUL counts as a line end here too, beside CR and LF.
bool hasLineEnd(const QString& text) {
  return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n')) || text.contains(QChar(0));
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));

  const PlaylistEntries list = playlist_file::read(bytes);
  // Checked before the loop, which uses an index into the paths for the descriptions as well.
  require(list.paths.size() == list.descriptions.size(), "qrl: both lists equally long");
  for (qsizetype i = 0; i < list.paths.size(); ++i) {
    const QString& path = list.paths[i];
    require(!path.endsWith(QLatin1Char(' ')), "qrl: no trailing blank in a path");
    require(!path.startsWith(QLatin1Char(' ')), "qrl: no leading blank in a path");
    // The separator divides path from description in a line, so a path holding one could not be
    // told apart when written and read again. Descriptions are not held to this.
    require(!path.contains(QLatin1String("//")), "qrl: no separator in a path");
    require(!hasLineEnd(path) && !hasLineEnd(list.descriptions[i]), "qrl: no line end in an entry");
  }
  // Whatever was read is written in its encoding and read back unchanged.
  ListEncoding used = ListEncoding::Utf8;
  // The encoding read() found is asked for again, and write() reports through the last argument
  // which one it used; the two must agree for any input.
  const QByteArray written = playlist_file::write(list.paths, list.descriptions, list.encoding, &used);
  require(used == list.encoding, "qrl: written in the encoding it was read in");
  const PlaylistEntries again = playlist_file::read(written);
  // Compares the two parsed lists, not the bytes: the written file may differ from the input, but
  // its entries may not.
  require(again.paths == list.paths && again.descriptions == list.descriptions, "qrl: round trip");
  require(again.encoding == list.encoding, "qrl: the encoding survives the round trip");

  // A UTF-8 file goes into the store as storing what read() gave would put it.
  EntryStore direct, stored;
  // When readUtf8() declines the input the comparison is skipped; when it accepts, read() must
  // have judged the same bytes to be UTF-8.
  if (playlist_file::readUtf8(bytes, direct)) {
    require(list.encoding == ListEncoding::Utf8, "qrl: a file read as it stands is UTF-8");
    stored.assign(list.paths, list.descriptions);
    // Equal counts come first, so each index below is valid in both stores.
    require(direct.count() == stored.count(), "qrl: as many entries read as they stand");
    for (int i = 0; i < direct.count(); ++i)
      for (EntryField field : {EntryField::Path, EntryField::Description})
        require(direct.utf8(i, field) == stored.utf8(i, field), "qrl: the same text read as it stands");
  }

  // The same input goes to the second reader whatever the first made of it.
  const PlaylistEntries winamp = winamp_list::read(bytes);
  require(winamp.paths.size() == winamp.descriptions.size(), "m3u: both lists equally long");
  for (qsizetype i = 0; i < winamp.paths.size(); ++i) {
    // Exactly one blank, not an empty string.
    require(winamp.descriptions[i] == QLatin1String(" "), "m3u: description is one blank");
    require(!hasLineEnd(winamp.paths[i]), "m3u: no line end in a path");
  }
  return 0;
}
