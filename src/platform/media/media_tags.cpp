// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/media/media_tags.h"

#include <QFile>
#include <attachedpictureframe.h>
#include <audioproperties.h>
#include <fileref.h>
#include <flacfile.h>
#include <id3v2tag.h>
#include <mp4file.h>
#include <mp4tag.h>
#include <mpegfile.h>
#include <opusfile.h>
#include <tag.h>
#include <vorbisfile.h>
#include <xiphcomment.h>

namespace {

// Gathers title, artist, album, length and cover of a media file into one plain value. The file is
// opened once; its general tag gives the texts, then the same open file goes to the cover search,
// which finds the container by dynamic_cast because each stores pictures its own way. TagLib owns
// what its pointers refer to and frees it with the FileRef, so everything is copied into Qt types
// before returning.
QString text(const TagLib::String& s) { return QString::fromStdString(s.to8Bit(true)).trimmed(); }

// QByteArray copies the data here, so the cover outlives the TagLib file.
QByteArray bytes(const TagLib::ByteVector& v) { return QByteArray(v.data(), int(v.size())); }

// The front cover where one is marked so, else the first picture.
void takeXiphPicture(const TagLib::List<TagLib::FLAC::Picture*>& pictures, MediaTags& tags) {
  const TagLib::FLAC::Picture* chosen = nullptr;
  for (const TagLib::FLAC::Picture* picture : pictures) {
    // The first picture is a provisional choice that only a front cover replaces: back, front,
    // other gives the front; back, other gives the back.
    if (!chosen || picture->type() == TagLib::FLAC::Picture::FrontCover) chosen = picture;
    if (picture->type() == TagLib::FLAC::Picture::FrontCover) break;
  }
  if (!chosen) return;
  tags.cover = bytes(chosen->data());
  tags.coverMimeType = text(chosen->mimeType());
}

void readCover(TagLib::File* file, MediaTags& tags) {
  if (auto* mpeg = dynamic_cast<TagLib::MPEG::File*>(file)) {
    if (!mpeg->hasID3v2Tag()) return;
    const TagLib::ID3v2::FrameList frames = mpeg->ID3v2Tag()->frameList("APIC");
    const TagLib::ID3v2::AttachedPictureFrame* chosen = nullptr;
    for (TagLib::ID3v2::Frame* frame : frames) {
      auto* picture = dynamic_cast<TagLib::ID3v2::AttachedPictureFrame*>(frame);
      // TagLib may hold an APIC frame it could not decode as another frame class; the cast then
      // gives null.
      if (!picture) continue;
      if (!chosen || picture->type() == TagLib::ID3v2::AttachedPictureFrame::FrontCover) chosen = picture;
      if (picture->type() == TagLib::ID3v2::AttachedPictureFrame::FrontCover) break;
    }
    if (!chosen) return;
    tags.cover = bytes(chosen->picture());
    tags.coverMimeType = text(chosen->mimeType());
  } else if (auto* flac = dynamic_cast<TagLib::FLAC::File*>(file)) {
    takeXiphPicture(flac->pictureList(), tags);
  } else if (auto* vorbis = dynamic_cast<TagLib::Ogg::Vorbis::File*>(file)) {
    if (vorbis->tag()) takeXiphPicture(vorbis->tag()->pictureList(), tags);
  } else if (auto* opus = dynamic_cast<TagLib::Ogg::Opus::File*>(file)) {
    if (opus->tag()) takeXiphPicture(opus->tag()->pictureList(), tags);
  } else if (auto* mp4 = dynamic_cast<TagLib::MP4::File*>(file)) {
    if (!mp4->tag() || !mp4->tag()->contains("covr")) return;
    const TagLib::MP4::CoverArtList covers = mp4->tag()->item("covr").toCoverArtList();
    if (covers.isEmpty()) return;
    const TagLib::MP4::CoverArt& cover = covers.front();
    tags.cover = bytes(cover.data());
    tags.coverMimeType = cover.format() == TagLib::MP4::CoverArt::PNG ? QStringLiteral("image/png")
                                                                     : QStringLiteral("image/jpeg");
  }
}

}  // namespace

MediaTags readMediaTags(const QString& path) {
  MediaTags tags;
  // A named variable, since the pointer from constData() must stay valid while TagLib opens the
  // file.
  const QByteArray name = QFile::encodeName(path);
  TagLib::FileRef ref(name.constData(), true, TagLib::AudioProperties::Fast);
  if (ref.isNull()) return tags;
  if (const TagLib::Tag* tag = ref.tag()) {
    tags.title = text(tag->title());
    tags.artist = text(tag->artist());
    tags.album = text(tag->album());
  }
  // A length of 0 is not taken over, so lengthMs stays at -1, unknown.
  if (const TagLib::AudioProperties* properties = ref.audioProperties())
    if (properties->lengthInMilliseconds() > 0) tags.lengthMs = properties->lengthInMilliseconds();
  readCover(ref.file(), tags);
  // A picture stored without a type is passed on as JPEG; without a picture the type stays empty.
  if (tags.coverMimeType.isEmpty() && !tags.cover.isEmpty()) tags.coverMimeType = QStringLiteral("image/jpeg");
  return tags;
}
