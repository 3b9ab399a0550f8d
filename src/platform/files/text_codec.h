// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Bytes and text meet only here. Files and arguments are UTF-8; text that is
// not valid UTF-8 was written on Windows in the Cyrillic code page 1251, which
// Qt converts (through ICU).

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>
#include <optional>

namespace text {
bool isValidUtf8(QByteArrayView bytes);
QString fromWindows1251(QByteArrayView bytes);
// Nothing when some character has no place in the code page; the bytes of a
// file name held in the text are those bytes again.
std::optional<QByteArray> windows1251IfItFits(const QString& text);
// A character the code page has no place for becomes '?'.
QByteArray toWindows1251(const QString& text);
// The lines of one file, each on its own: a line that is valid UTF-8 is UTF-8,
// any other line Windows-1251 (files joined with `cat` mix the two).
enum class LineKind { Ascii, Utf8, Windows1251 };
class LineDecoder {
 public:
  explicit LineDecoder(QByteArrayView file);  // the bytes must outlive the decoder
  // The text of the bytes from start to end of the file, which hold one line.
  QString decode(qsizetype start, qsizetype end, LineKind* kind);

 private:
  QByteArrayView file_;
  QStringDecoder utf8_;
  // The whole file in code page 1251, made on the first line that needs it:
  // one character per byte, so a line's bytes and characters line up.
  std::optional<QString> windows1251_;
};

// UTF-8 when valid, otherwise Windows-1251.
QString decodeFileText(const QByteArray& bytes);
// UTF-8; the characters that stand for bytes of a file name (below) are
// those bytes again.
QByteArray encodeFileText(const QString& text);

// File names are bytes, not always UTF-8. A name is held as text without loss:
// its valid UTF-8 as characters, each byte that is not part of valid UTF-8 as
// the lone low surrogate U+DC00 + the byte (U+DC80..U+DCFF, which no valid
// UTF-8 ever gives), and made back into exactly its bytes. Text that is valid
// UTF-8 is the same as fromUtf8/toUtf8 makes of it.
QString decodeFileName(QByteArrayView bytes);
QByteArray encodeFileName(QStringView name);
// True when the text holds bytes of a file name that are not UTF-8.
bool holdsNameBytes(QStringView text);
// For the store of entries: the length of encodeFileName's bytes, and the
// bytes written at out (room for that length), returning their end.
qsizetype fileNameByteLength(QStringView name);
char* appendFileName(char* out, QStringView name);
// Writes the decoded name at out (room for bytes.size() units), returning its end.
QChar* appendDecodedFileName(QChar* out, QByteArrayView bytes);
// The name as it is shown: the bytes that are not UTF-8 read as
// Windows-1251, as any other text that is not UTF-8.
QString fileNameForDisplay(const QString& name);
// The first `maxBytes` bytes of the UTF-8 form of text, never cutting a character.
QByteArray utf8Prefix(const QString& text, int maxBytes);
}  // namespace text
