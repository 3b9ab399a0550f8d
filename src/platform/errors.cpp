/*
 * Builds the exceptions that handlers throw, each keeping its text as a QString and as UTF-8.
 */
#include "platform/errors.h"

// Relies on text_ being declared before utf8_: it is initialized first, so the conversion reads
// the filled member, not the moved-from parameter. utf8_ owns the bytes that what() returns.
QuorinError::QuorinError(QString text) : text_(std::move(text)), utf8_(text_.toStdString()) {}

namespace errors {
QuorinError cannotOpenFile(const QString& path) {
  return QuorinError(QStringLiteral("Cannot open file %1").arg(path));
}
QuorinError cannotCreateFile(const QString& path) {
  return QuorinError(QStringLiteral("Cannot create file %1").arg(path));
}
QuorinError readBeyondEndOfFile() { return QuorinError(QStringLiteral("Read beyond end of file")); }
QuorinError rangeCheck() { return QuorinError(QStringLiteral("Range check error")); }
QuorinError listIndexOutOfBounds(int index) {
  return QuorinError(QStringLiteral("List index out of bounds (%1)").arg(index));
}
}  // namespace errors
