// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target for the settings record's reader: the bytes of
// "Mirtel Quorin.ini", which anyone may have edited or cut short. Any crash,
// sanitizer report or broken invariant ends the run with an artifact.

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "settings/settings_record.h"

namespace {
void require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "broken invariant: %s\n", what);
  std::abort();
}

constexpr int ShortStrings[] = {
    SettingsRecord::FontNameAt,
    SettingsRecord::LastPlaylistAt,
    SettingsRecord::MediaFolderAt,
    SettingsRecord::PlaylistFolderAt,
    SettingsRecord::ReservedTextsAt,
    SettingsRecord::ReservedTextsAt + SettingsRecord::ShortStringSize,
    SettingsRecord::ReservedTextsAt + 2 * SettingsRecord::ShortStringSize,
    SettingsRecord::ReservedTextsAt + 3 * SettingsRecord::ShortStringSize,
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
  SettingsRecord record;
  record.overwrite(bytes);
  const QByteArray read = record.bytes();
  require(read.size() == SettingsRecord::Size, "the record keeps its size");
  require(read.startsWith(bytes.left(SettingsRecord::Size)), "the record holds the file's bytes");
  require(read.mid(int(bytes.size())).count('\0') == read.size() - std::min<qsizetype>(bytes.size(), read.size()),
          "a short file leaves the rest as it was");

  // Every field reads; writing back what was read changes nothing else.
  for (const int at : ShortStrings) {
    const QString text = record.shortString(at);
    require(record.shortStringBytes(at).size() == record.byteAt(at), "a short string is as long as it says");
    SettingsRecord again = record;
    again.setShortString(at, text);
    require(again.byteAt(at) <= 255, "a short string fits its field");
    require(text.startsWith(again.shortString(at)), "a value written back reads back, cut at most");
    require(again.bytes().left(at) == read.left(at) &&
                again.bytes().mid(at + SettingsRecord::ShortStringSize) == read.mid(at + SettingsRecord::ShortStringSize),
            "a short string stays in its field");
  }
  for (int at = SettingsRecord::ScreenSizeAt; at < SettingsRecord::ReservedBytesAt; at += 2) {
    SettingsRecord again = record;
    again.setWord(at, record.wordAt(at));
    require(again.bytes() == read, "a word written back is the same bytes");
  }
  return 0;
}
