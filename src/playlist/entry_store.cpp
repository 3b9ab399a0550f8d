// SPDX-License-Identifier: GPL-3.0-or-later
#include "playlist/entry_store.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>

#include "platform/files/text_codec.h"
#include "playlist/parallel_slices.h"

namespace {
// Left-behind text is dropped once it passes this and the text in use.
constexpr qsizetype kCompactAfterBytes = 256 * 1024;

// UTF-8 takes at most three bytes per UTF-16 unit (a surrogate pair: four for two).
constexpr qsizetype kMaxBytesPerUnit = 3;

// A path may hold bytes of a file name that are not UTF-8: they are stored as
// those bytes.
char* encodeInto(QStringEncoder& encoder, char* out, QStringView text) {
  if (text::holdsNameBytes(text)) return text::appendFileName(out, text);
  return encoder.appendToBuffer(out, text);
}

char* encodeInto(char* out, QStringView text) {
  QStringEncoder encoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
  return encodeInto(encoder, out, text);
}
}  // namespace

// A row with offset 100, 12 path bytes and 5 description bytes has its path at 100 to 111 and its
// description at 112 to 116.
QByteArrayView EntryStore::bytes(const Row& row, EntryField field) const {
  const char* start = text_.constData() + row.offset;
  if (field == EntryField::Path) return QByteArrayView(start, row.pathBytes);
  return QByteArrayView(start + row.pathBytes, row.descriptionBytes);
}

QString EntryStore::text(int row, EntryField field) const {
  return text::decodeFileName(bytes(rows_[size_t(row)], field));
}

QStringView EntryStore::view(int row, EntryField field, QString& scratch) const {
  const QByteArrayView b = bytes(rows_[size_t(row)], field);
  // A UTF-8 byte never makes more than one UTF-16 unit.
  if (scratch.size() < b.size()) scratch.resize(b.size());
  QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
  QChar* out = scratch.data();
  const QChar* end = decoder.appendToBuffer(out, b);
  if (decoder.hasError()) end = text::appendDecodedFileName(out, b);
  return QStringView(out, end - out);
}

// Makes room for the worst case, encodes, then cuts the rest off. Ten Latin letters and five
// Cyrillic ones ask for 45 bytes and keep 20. The row is only returned; the caller puts it into
// rows_.
EntryStore::Row EntryStore::add(QStringView path, QStringView description) {
  const qsizetype start = text_.size();
  text_.resize(start + kMaxBytesPerUnit * (path.size() + description.size()));
  char* out = text_.data() + start;
  char* afterPath = encodeInto(out, path);
  char* end = encodeInto(afterPath, description);
  text_.resize(start + (end - out));  // keeps the capacity for the next one
  return Row{start, quint32(afterPath - out), quint32(end - afterPath)};
}

void EntryStore::appendUtf8(QByteArrayView path, QByteArrayView description) {
  const qsizetype start = text_.size();
  text_.append(path);
  text_.append(description);
  rows_.push_back(Row{start, quint32(path.size()), quint32(description.size())});
}

namespace {
// The bytes the UTF-8 encoder writes for text: a character that cannot be
// encoded (a lone surrogate) becomes U+FFFD, three bytes; one that stands for
// a byte of a file name is that byte.
qsizetype utf8Length(QStringView text) {
  qsizetype bytes = 0;
  const qsizetype n = text.size();
  const QChar* units = text.data();
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t u = units[i].unicode();
    if (u < 0x80) {
      bytes += 1;
    } else if (u < 0x800) {
      bytes += 2;
    } else if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(units[i + 1].unicode())) {
      bytes += 4;
      ++i;
    } else if (u >= 0xDC80 && u <= 0xDCFF) {
      bytes += 1;
    } else {
      bytes += 3;
    }
  }
  return bytes;
}
}  // namespace

void EntryStore::appendRows(const QStringList& paths, const QStringList& descriptions) {
  // Encoding a long list costs most of filling it: slices are measured, then
  // encoded straight into their own part of the buffer, on threads of their own.
  const int n = int(paths.size());
  if (n == 0) return;
  auto description = [&descriptions](int i) {
    return i < descriptions.size() ? QStringView(descriptions[i]) : QStringView();
  };
  const int slices = parallel::slicesFor(n);
  const int width = (n + slices - 1) / slices;
  std::vector<qsizetype> sliceStart(size_t(slices) + 1, 0);
  parallel::run(slices, [&](int s) {
    qsizetype bytes = 0;
    for (int i = s * width; i < std::min(n, (s + 1) * width); ++i)
      bytes += utf8Length(paths[i]) + utf8Length(description(i));
    sliceStart[size_t(s) + 1] = bytes;
  });
  sliceStart[0] = text_.size();
  for (size_t s = 1; s < sliceStart.size(); ++s) sliceStart[s] += sliceStart[s - 1];

  text_.resize(sliceStart.back());
  const size_t firstRow = rows_.size();
  rows_.resize(firstRow + size_t(n));
  char* const base = text_.data();
  parallel::run(slices, [&](int s) {
    QStringEncoder encoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    char* out = base + sliceStart[size_t(s)];
    for (int i = s * width; i < std::min(n, (s + 1) * width); ++i) {
      char* rowStart = out;
      char* afterPath = encodeInto(encoder, rowStart, paths[i]);
      out = encodeInto(encoder, afterPath, description(i));
      rows_[firstRow + size_t(i)] = Row{rowStart - base, quint32(afterPath - rowStart), quint32(out - afterPath)};
    }
  });
}

// The new list is built apart, so running out of memory while it is filled leaves the old one in
// place.
void EntryStore::assign(const QStringList& paths, const QStringList& descriptions) {
  EntryStore fresh;
  fresh.appendRows(paths, descriptions);
  // The old text and rows are freed here, not kept as spare capacity.
  std::swap(text_, fresh.text_);
  std::swap(rows_, fresh.rows_);
  unused_ = 0;
}

void EntryStore::append(const QStringList& paths, const QStringList& descriptions) {
  appendRows(paths, descriptions);
}

// Only the index entry goes to its place; the text lies at the end of the buffer. A row equal to
// count() appends.
void EntryStore::insert(int row, QStringView path, QStringView description) {
  const Row added = add(path, description);
  rows_.insert(rows_.begin() + row, added);
}

void EntryStore::set(int row, QStringView path, QStringView description) {
  forget(rows_[size_t(row)]);
  const Row added = add(path, description);
  rows_[size_t(row)] = added;
  // Comes after the row is replaced, because compaction keeps just what rows_ points to.
  compactIfWasteful();
}

void EntryStore::setText(int row, EntryField field, const QString& text) {
  // The other field is copied first: adding may move the buffer.
  const QString other = this->text(row, field == EntryField::Path ? EntryField::Description : EntryField::Path);
  if (field == EntryField::Path) set(row, text, other);
  else set(row, other, text);
}

// With A B C D, moving 0 to 2 gives B C A D, and moving 2 to 0 gives C A B D. The rows between
// shift by one.
void EntryStore::move(int from, int to) {
  if (from == to) return;
  const auto begin = rows_.begin();
  if (from < to) std::rotate(begin + from, begin + from + 1, begin + to + 1);
  else std::rotate(begin + to, begin + from, begin + from + 1);
}

// Walks both lists once: removing 1 and 3 from five rows keeps 0, 2 and 4. A number repeated or
// out of order would never be matched, and the rows listed after it would stay.
void EntryStore::remove(const std::vector<int>& rows) {
  if (rows.empty()) return;
  std::vector<Row> kept;
  kept.reserve(rows_.size() - rows.size());
  size_t next = 0;
  for (size_t i = 0; i < rows_.size(); ++i) {
    if (next < rows.size() && size_t(rows[next]) == i) {
      forget(rows_[i]);
      ++next;
      continue;
    }
    kept.push_back(rows_[i]);
  }
  rows_.swap(kept);
  compactIfWasteful();
}

// The order must name each row exactly once; a row left out would vanish without its bytes being
// counted as unused.
void EntryStore::reorder(const std::vector<int>& order) {
  std::vector<Row> sorted;
  sorted.reserve(order.size());
  for (int i : order) sorted.push_back(rows_[size_t(i)]);
  rows_.swap(sorted);
}

void EntryStore::clear() {
  text_ = QByteArray();
  // The swap releases the memory, which clear() on the vector would keep as capacity.
  std::vector<Row>().swap(rows_);
  unused_ = 0;
}

void EntryStore::compactIfWasteful() {
  const qsizetype used = text_.size() - unused_;
  // Both limits must be reached: 300 KB unused beside 1 MB in use stays, beside 200 KB it is
  // compacted. This keeps small edits from copying the whole text each time.
  if (unused_ < kCompactAfterBytes || unused_ < used) return;
  QByteArray compact;
  // Reserving everything first means that a failed allocation comes before any offset has changed.
  compact.reserve(used);
  for (Row& row : rows_) {
    const qsizetype length = qsizetype(row.pathBytes) + row.descriptionBytes;
    const qsizetype offset = compact.size();
    compact.append(text_.constData() + row.offset, length);
    row.offset = offset;
  }
  std::swap(text_, compact);
  unused_ = 0;
  if (rows_.capacity() > 2 * rows_.size()) rows_.shrink_to_fit();
}

// Counts capacities, so spare room and left-behind text are included.
qsizetype EntryStore::heapBytes() const {
  return text_.capacity() + qsizetype(rows_.capacity() * sizeof(Row));
}
