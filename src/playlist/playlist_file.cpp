#include "playlist/playlist_file.h"

#include "platform/text_codec.h"
#include "playlist/entry_store.h"

namespace playlist_file {

QStringList splitLines(const QByteArray& bytes) {
  const qsizetype nul = bytes.indexOf('\0');
  const QString text = text::decodeFileText(nul < 0 ? bytes : bytes.left(nul));

  QStringList lines;
  const QChar* data = text.constData();
  const qsizetype size = text.size();
  qsizetype start = 0;
  for (qsizetype i = 0; i < size; ++i) {
    const char16_t c = data[i].unicode();
    if (c != u'\r' && c != u'\n') continue;
    lines.append(QString(data + start, i - start));
    if (c == u'\r' && i + 1 < size && data[i + 1] == u'\n') ++i;
    start = i + 1;
  }
  if (start < size) lines.append(QString(data + start, size - start));
  return lines;
}

QString trimTrailingBlanks(const QString& text) {
  qsizetype end = text.size();
  while (end > 0 && text.at(end - 1) == u' ') --end;
  return end == text.size() ? text : text.left(end);
}

PlaylistEntries read(const QByteArray& bytes) {
  PlaylistEntries entries;
  const QStringList lines = splitLines(bytes);
  entries.paths.reserve(lines.size());
  entries.descriptions.reserve(lines.size());
  const QLatin1String separator("//");
  for (const QString& line : lines) {
    qsizetype first = 0;
    while (first < line.size() && line.at(first) == u' ') ++first;
    const qsizetype at = line.indexOf(separator, first);
    if (at < 0) continue;
    entries.paths.append(trimTrailingBlanks(line.mid(first, at - first)));
    entries.descriptions.append(line.mid(at + 2));
  }
  return entries;
}

QByteArray write(const QStringList& paths, const QStringList& descriptions) {
  QString text;
  qsizetype size = 0;
  for (qsizetype i = 0; i < paths.size(); ++i) size += paths[i].size() + descriptions.value(i).size() + 4;
  text.reserve(size);
  const QLatin1String separator("//");
  const QLatin1String lineEnd("\r\n");
  for (qsizetype i = 0; i < paths.size(); ++i) {
    text += paths[i];
    text += separator;
    text += descriptions.value(i);
    text += lineEnd;
  }
  return text::encodeFileText(text);
}

QByteArray writeUtf8(const EntryStore& entries) {
  qsizetype size = 0;
  for (int i = 0; i < entries.count(); ++i)
    size += entries.utf8(i, EntryField::Path).size() + entries.utf8(i, EntryField::Description).size() + 4;
  QByteArray bytes;
  bytes.reserve(size);
  for (int i = 0; i < entries.count(); ++i) {
    bytes.append(entries.utf8(i, EntryField::Path));
    bytes.append("//", 2);
    bytes.append(entries.utf8(i, EntryField::Description));
    bytes.append("\r\n", 2);
  }
  return bytes;
}

}  // namespace playlist_file
