#include "playlist/playlist_file.h"

#include <QStringDecoder>
#include <algorithm>
#include <climits>
#include <vector>

#include "platform/text_codec.h"
#include "playlist/entry_store.h"
#include "playlist/parallel_slices.h"

namespace {
constexpr char16_t kByteOrderMark = 0xFEFF;
// For choosing how many pieces a file is read in: lines of real lists are longer.
constexpr qsizetype kBytesPerLineGuess = 64;

// Windows-1251 only for a list that needs it and holds no UTF-8 beyond ASCII:
// a list that mixes the two is kept in the system's own encoding.
class EncodingVote {
 public:
  void add(text::LineKind kind) {
    windows1251_ = windows1251_ || kind == text::LineKind::Windows1251;
    utf8_ = utf8_ || kind == text::LineKind::Utf8;
  }
  void add(const EncodingVote& other) {
    windows1251_ = windows1251_ || other.windows1251_;
    utf8_ = utf8_ || other.utf8_;
  }
  ListEncoding result() const { return windows1251_ && !utf8_ ? ListEncoding::Windows1251 : ListEncoding::Utf8; }

 private:
  bool windows1251_ = false;
  bool utf8_ = false;
};

// The text of a file: a NUL byte ends it.
QByteArrayView textOf(const QByteArray& bytes) {
  const qsizetype nul = bytes.indexOf('\0');
  return QByteArrayView(bytes.constData(), nul < 0 ? bytes.size() : nul);
}

// Calls takeRange(start, end) for every line of text, which points to bytes or
// to UTF-16 units: CR LF, lone CR and lone LF end a line; the end of the text
// ends the last line.
template <typename Unit, typename TakeRange>
void splitRanges(const Unit* text, qsizetype size, TakeRange takeRange) {
  qsizetype start = 0;
  for (qsizetype i = 0; i < size; ++i) {
    const auto c = text[i];
    if (c != '\r' && c != '\n') continue;
    takeRange(start, i);
    if (c == '\r' && i + 1 < size && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < size) takeRange(start, size);
}

template <typename Take>
void give(QString line, text::LineKind kind, Take& take) {
  if (!line.isEmpty() && line.front() == kByteOrderMark) line.remove(0, 1);
  take(std::move(line), kind);
}

// Calls take(line, Utf8) for every line when the whole text is valid UTF-8,
// as most files are (one decoding for all of it); false, with nothing taken,
// otherwise.
template <typename Take>
bool forEachUtf8Line(QByteArrayView all, Take take) {
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
  const QString text = utf8.decode(all);
  if (utf8.hasError()) return false;
  splitRanges(text.utf16(), text.size(), [&](qsizetype start, qsizetype end) {
    give(text.mid(start, end - start), text::LineKind::Utf8, take);
  });
  return true;
}

// Calls take(line, kind) for every line, each decoded on its own.
template <typename Take>
void forEachDecodedLine(QByteArrayView all, Take take) {
  text::LineDecoder decoder(all);
  splitRanges(all.data(), all.size(), [&](qsizetype start, qsizetype end) {
    text::LineKind kind = text::LineKind::Ascii;
    QString line = decoder.decode(start, end, &kind);
    give(std::move(line), kind, take);
  });
}

// Calls take(line, kind) for every text line of the file.
template <typename Take>
void forEachLine(const QByteArray& bytes, Take take) {
  const QByteArrayView all = textOf(bytes);
  if (!forEachUtf8Line(all, take)) forEachDecodedLine(all, take);
}

// The text cut into about `count` pieces, each ending just after a LF, so
// that no line (nor a CR LF, nor a UTF-8 sequence) is split between two.
std::vector<QByteArrayView> pieces(QByteArrayView text, int count) {
  std::vector<QByteArrayView> out;
  qsizetype start = 0;
  for (int i = 1; i < count && start < text.size(); ++i) {
    const qsizetype lf = text.indexOf('\n', std::max(start, text.size() * i / count));
    if (lf < 0) break;
    out.push_back(text.sliced(start, lf + 1 - start));
    start = lf + 1;
  }
  out.push_back(text.sliced(start));
  return out;
}

// The entries of one piece of a file, with its vote.
struct PieceEntries {
  PlaylistEntries entries;
  EncodingVote vote;
  // Leading blanks of a line and trailing blanks of a path are dropped; lines
  // without "//" add no entry.
  void take(const QString& line, text::LineKind kind) {
    // Byte-order marks count as leading blanks: joined files bring theirs along.
    qsizetype first = 0;
    while (first < line.size() && (line.at(first) == u' ' || line.at(first) == kByteOrderMark)) ++first;
    const qsizetype at = line.indexOf(QLatin1String("//"), first);
    if (at < 0) return;
    vote.add(kind);
    entries.paths.append(playlist_file::trimTrailingBlanks(line.mid(first, at - first)));
    entries.descriptions.append(line.mid(at + 2));
  }
};
}  // namespace

namespace playlist_file {

QStringList splitLines(const QByteArray& bytes, ListEncoding* encoding) {
  QStringList lines;
  EncodingVote vote;
  forEachLine(bytes, [&](QString line, text::LineKind kind) {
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
  // A long list is read in pieces at once; each line is still read on its
  // own, so the result is the same as from one pass. The file counts as UTF-8
  // throughout only when every piece is.
  const QByteArrayView text = textOf(bytes);
  const std::vector<QByteArrayView> parts =
      pieces(text, parallel::slicesFor(int(std::min<qsizetype>(text.size() / kBytesPerLineGuess, INT_MAX))));
  std::vector<PieceEntries> found(parts.size());
  std::vector<char> utf8(parts.size(), 0);
  const int count = int(parts.size());
  parallel::run(count, [&](int i) {
    utf8[size_t(i)] = forEachUtf8Line(parts[size_t(i)], [&](const QString& line, text::LineKind kind) {
      found[size_t(i)].take(line, kind);
    });
  });
  if (std::find(utf8.begin(), utf8.end(), 0) != utf8.end()) {
    found.assign(parts.size(), PieceEntries());
    parallel::run(count, [&](int i) {
      forEachDecodedLine(parts[size_t(i)], [&](const QString& line, text::LineKind kind) {
        found[size_t(i)].take(line, kind);
      });
    });
  }

  PlaylistEntries entries = std::move(found.front().entries);
  EncodingVote vote = found.front().vote;
  for (size_t i = 1; i < found.size(); ++i) {
    entries.paths.append(std::move(found[i].entries.paths));
    entries.descriptions.append(std::move(found[i].entries.descriptions));
    vote.add(found[i].vote);
  }
  entries.encoding = vote.result();
  return entries;
}

QByteArray write(const QStringList& paths, const QStringList& descriptions, ListEncoding wanted,
                 ListEncoding* used) {
  QString text;
  qsizetype size = 0;
  for (qsizetype i = 0; i < paths.size(); ++i) size += paths[i].size() + descriptions.value(i).size() + 5;
  text.reserve(size);
  const QLatin1String separator("//");
  const QLatin1String lineEnd("\r\n");
  for (qsizetype i = 0; i < paths.size(); ++i) {
    text += paths[i];
    if (paths[i].endsWith(u'/')) text += u' ';
    text += separator;
    text += descriptions.value(i);
    text += lineEnd;
  }
  if (wanted == ListEncoding::Windows1251) {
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
