// SPDX-License-Identifier: GPL-3.0-or-later
#include "playlist/playlist_file.h"

#include <QStringDecoder>

#include "platform/files/text_codec.h"
#include "playlist/entry_store.h"

namespace {
// Turns playlist bytes into entries and back. Reading has two routes: readUtf8 copies ranges
// straight into an EntryStore and refuses bytes that are not valid UTF-8, while read and
// splitLines decode through forEachLine and let an EncodingVote name the encoding. Both routes
// have to treat line ends, blanks and byte-order marks alike, and writeUtf8 has to match what
// write gives in UTF-8, so a change to one belongs in its twin.
constexpr char16_t kByteOrderMark = 0xFEFF;

// Windows-1251 only for a list that needs it and holds no UTF-8 beyond ASCII:
// a list that mixes the two is kept in the system's own encoding.
class EncodingVote {
 public:
  // An ASCII line sets neither flag, so a list of nothing but ASCII comes out as UTF-8.
  void add(text::LineKind kind) {
    windows1251_ = windows1251_ || kind == text::LineKind::Windows1251;
    utf8_ = utf8_ || kind == text::LineKind::Utf8;
  }
  ListEncoding result() const { return windows1251_ && !utf8_ ? ListEncoding::Windows1251 : ListEncoding::Utf8; }

 private:
  bool windows1251_ = false;
  bool utf8_ = false;
};

// Calls take(line, kind) for every text line of the file.
template <typename Take>
void forEachLine(const QByteArray& bytes, Take take) {
  const qsizetype nul = bytes.indexOf('\0');
  const QByteArrayView all(bytes.constData(), nul < 0 ? bytes.size() : nul);

  // Split at CR LF, lone CR and lone LF; the end of the text ends the last line.
  // text points to bytes or to UTF-16 units.
  auto split = [](const auto* text, qsizetype size, auto takeRange) {
    // For "a", CR, LF, LF, "b" the ranges are 0-1, 3-3 and 4-5: the LF after the CR is skipped,
    // the second LF gives an empty line.
    qsizetype start = 0;
    for (qsizetype i = 0; i < size; ++i) {
      const auto c = text[i];
      if (c != '\r' && c != '\n') continue;
      takeRange(start, i);
      if (c == '\r' && i + 1 < size && text[i + 1] == '\n') ++i;
      start = i + 1;
    }
    if (start < size) takeRange(start, size);
  };
  // A Windows-1251 line comes with its bytes, one for each of its characters.
  auto give = [&](QString line, text::LineKind kind, QByteArrayView lineBytes) {
    // Removing a character shifts the text against its bytes, so the bytes are given up with it.
    if (!line.isEmpty() && line.front() == kByteOrderMark) {
      line.remove(0, 1);
      lineBytes = QByteArrayView();
    }
    take(std::move(line), kind, lineBytes);
  };

  // Most files are UTF-8 throughout: one decoding for the whole of them.
  {
    // Stateless makes a sequence cut off at the end count as an error. ConvertInitialBom leaves a
    // mark at the start in the text, where give drops it as on any other line.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    const QString text = utf8.decode(all);
    if (!utf8.hasError()) {
      split(text.utf16(), text.size(), [&](qsizetype start, qsizetype end) {
        give(text.mid(start, end - start), text::LineKind::Utf8, QByteArrayView());
      });
      return;
    }
  }
  text::LineDecoder decoder(all);
  split(all.data(), all.size(), [&](qsizetype start, qsizetype end) {
    text::LineKind kind = text::LineKind::Ascii;
    QString line = decoder.decode(start, end, &kind);
    // read cuts a path's bytes out by character positions, which holds only with one character to
    // a byte; where the sizes differ, no bytes are passed on.
    const bool bytewise = kind == text::LineKind::Windows1251 && line.size() == end - start;
    give(std::move(line), kind, bytewise ? all.sliced(start, end - start) : QByteArrayView());
  });
}
}  // namespace

namespace playlist_file {

QStringList splitLines(const QByteArray& bytes, ListEncoding* encoding) {
  QStringList lines;
  EncodingVote vote;
  forEachLine(bytes, [&](QString line, text::LineKind kind, QByteArrayView) {
    vote.add(kind);
    lines.append(std::move(line));
  });
  if (encoding) *encoding = vote.result();
  return lines;
}

QString trimTrailingBlanks(const QString& text) {
  qsizetype end = text.size();
  while (end > 0 && text.at(end - 1) == u' ') --end;
  return end == text.size() ? text : text.left(end);
}

PlaylistEntries read(const QByteArray& bytes) {
  PlaylistEntries entries;
  EncodingVote vote;
  const QLatin1String separator("//");
  forEachLine(bytes, [&](const QString& line, text::LineKind kind, QByteArrayView lineBytes) {
    // Byte-order marks count as leading blanks: joined files bring theirs along.
    qsizetype first = 0;
    while (first < line.size() && (line.at(first) == u' ' || line.at(first) == kByteOrderMark)) ++first;
    // The first separator counts: " C:/a //b//c" has first 1 and at 6, which gives the path "C:/a"
    // and the description "b//c".
    const qsizetype at = line.indexOf(separator, first);
    if (at < 0) return;
    vote.add(kind);
    const QString path = trimTrailingBlanks(line.mid(first, at - first));
    // The first line that comes with bytes pads the list with empty views for the paths before it:
    // with three paths stored it grows to 3, then gains its own as the fourth. Until such a line
    // comes, the list stays empty.
    if (!lineBytes.isEmpty()) {
      if (entries.pathBytes.isEmpty()) entries.pathBytes.resize(entries.paths.size());
      entries.pathBytes.append(lineBytes.sliced(first, path.size()));
    } else if (!entries.pathBytes.isEmpty()) {
      entries.pathBytes.append(QByteArrayView());
    }
    entries.paths.append(path);
    entries.descriptions.append(line.mid(at + 2));
  });
  entries.encoding = vote.result();
  return entries;
}

bool readUtf8(const QByteArray& bytes, EntryStore& into) {
  const qsizetype nul = bytes.indexOf('\0');
  const QByteArrayView all(bytes.constData(), nul < 0 ? bytes.size() : nul);
  if (!text::isValidUtf8(all)) return false;
  // Nothing is touched before the validity test has passed, so after a refusal the caller can go
  // on to read with the same bytes.
  into.clear();
  // An upper bound, since the stored text is cut from these bytes without overlap.
  into.reserveText(all.size());
  const QByteArrayView byteOrderMark("\xef\xbb\xbf");
  auto take = [&](qsizetype start, qsizetype end) {
    // As read() does: blanks and byte-order marks lead, blanks trail the path.
    const QByteArrayView line = all.sliced(start, end - start);
    qsizetype first = 0;
    // Blanks and marks may come in any mixture. A mark is three bytes here, against one character
    // in read. At the end of the line neither test matches, which ends the loop.
    for (;;) {
      if (first < line.size() && line[first] == ' ') ++first;
      else if (line.sliced(first).startsWith(byteOrderMark)) first += byteOrderMark.size();
      else break;
    }
    const qsizetype at = line.indexOf("//", first);
    if (at < 0) return;
    qsizetype pathEnd = at;
    while (pathEnd > first && line[pathEnd - 1] == ' ') --pathEnd;
    // Either part may be empty: a line of "//" alone still adds an entry.
    into.appendUtf8(line.sliced(first, pathEnd - first), line.sliced(at + 2));
  };
  qsizetype start = 0;
  for (qsizetype i = 0; i < all.size(); ++i) {
    const char c = all[i];
    if (c != '\r' && c != '\n') continue;
    take(start, i);
    if (c == '\r' && i + 1 < all.size() && all[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < all.size()) take(start, all.size());
  return true;
}

QByteArray write(const QStringList& paths, const QStringList& descriptions, ListEncoding wanted,
                 ListEncoding* used) {
  QString text;
  qsizetype size = 0;
  // Five is the most a line adds to its texts: two for the separator, two for the line end, one
  // for the blank after a closing slash.
  for (qsizetype i = 0; i < paths.size(); ++i) size += paths[i].size() + descriptions.value(i).size() + 5;
  text.reserve(size);
  const QLatin1String separator("//");
  const QLatin1String lineEnd("\r\n");
  for (qsizetype i = 0; i < paths.size(); ++i) {
    text += paths[i];
    // The path "a/" with the description "b" becomes "a/ //b"; without the blank, "a///b" would
    // read back as "a" and "/b".
    if (paths[i].endsWith(u'/')) text += u' ';
    text += separator;
    text += descriptions.value(i);
    text += lineEnd;
  }
  if (wanted == ListEncoding::Windows1251) {
    // One character that does not fit sends the whole text on to UTF-8 below; a file is never
    // written in two encodings.
    if (std::optional<QByteArray> bytes = text::windows1251IfItFits(text)) {
      if (used) *used = ListEncoding::Windows1251;
      return *std::move(bytes);
    }
  }
  if (used) *used = ListEncoding::Utf8;
  return text::encodeFileText(text);
}

QByteArray writeUtf8(const EntryStore& entries) {
  qsizetype size = 0;
  for (int i = 0; i < entries.count(); ++i)
    size += entries.utf8(i, EntryField::Path).size() + entries.utf8(i, EntryField::Description).size() + 5;
  QByteArray bytes;
  bytes.reserve(size);
  for (int i = 0; i < entries.count(); ++i) {
    const QByteArrayView path = entries.utf8(i, EntryField::Path);
    bytes.append(path);
    if (path.endsWith('/')) bytes.append(' ');  // as write() does: the slash stays the path's
    bytes.append("//", 2);
    bytes.append(entries.utf8(i, EntryField::Description));
    bytes.append("\r\n", 2);
  }
  return bytes;
}

}  // namespace playlist_file
