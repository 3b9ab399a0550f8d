#pragma once
// Bytes and text meet only here. Files and arguments are UTF-8; a file that is
// not valid UTF-8 was written on Windows in the Cyrillic code page 1251.

#include <QByteArray>
#include <QString>

namespace text {
bool isValidUtf8(const QByteArray& bytes);
QString fromWindows1251(const QByteArray& bytes);
QByteArray toWindows1251(const QString& text);  // unmappable characters become '?'
// UTF-8 when valid, otherwise Windows-1251.
QString decodeFileText(const QByteArray& bytes);
QByteArray encodeFileText(const QString& text);  // UTF-8
// The first `maxBytes` bytes of the UTF-8 form of text, never cutting a character.
QByteArray utf8Prefix(const QString& text, int maxBytes);
}  // namespace text
