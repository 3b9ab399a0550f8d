// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a media file's tags say about it, read with TagLib without playing the
// file: title, artist, album, length and the embedded cover picture (ID3v2,
// FLAC, Vorbis and Opus comments, MP4). A file without tags or that TagLib
// does not know gives empty fields.

#include <QByteArray>
#include <QString>
#include <cstdint>

struct MediaTags {
  QString title;
  QString artist;
  QString album;
  int64_t lengthMs = -1;  // -1: unknown
  QByteArray cover;       // the picture's bytes as stored (JPEG or PNG), or empty
  QString coverMimeType;  // "image/jpeg", "image/png" or empty

  bool operator==(const MediaTags&) const = default;
};

MediaTags readMediaTags(const QString& path);
