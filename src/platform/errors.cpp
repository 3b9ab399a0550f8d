// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/errors.h"

#include <cerrno>

// Builds the errors that handlers throw and reduces system error numbers to a few codes with fixed
// texts. A number goes through ioCodeForErrno() and then ioErrorText(): ENOSPC gives 101, which
// reads "Disk full". The member text_ must stay declared before utf8_, because utf8_ is made from
// it after the parameter has been moved away.
QuorinError::QuorinError(QString text) : text_(std::move(text)), utf8_(text_.toStdString()) {}

namespace errors {
QuorinError cannotOpenFile(const QString& path) {
  return QuorinError(QStringLiteral("Cannot open file %1").arg(path));
}
QuorinError cannotCreateFile(const QString& path) {
  return QuorinError(QStringLiteral("Cannot create file %1").arg(path));
}
QuorinError cannotCreateFile(const QString& path, const QString& cause) {
  // The cause is joined with + and not a second arg(), so a "%1" inside the path is not taken for
  // a placeholder.
  return QuorinError(cannotCreateFile(path).text() + QStringLiteral(": ") + cause);
}
QuorinError readBeyondEndOfFile() { return QuorinError(QStringLiteral("Read beyond end of file")); }
QuorinError rangeCheck() { return QuorinError(QStringLiteral("Range check error")); }
QuorinError listIndexOutOfBounds(int index) {
  return QuorinError(QStringLiteral("List index out of bounds (%1)").arg(index));
}

QString ioErrorText(int code) {
  switch (code) {
    case 2: return QStringLiteral("File not found");
    case 3: return QStringLiteral("Invalid filename");
    case 4: return QStringLiteral("Too many open files");
    case 5: return QStringLiteral("File access denied");
    case 100: return QStringLiteral("Read beyond end of file");
    case 101: return QStringLiteral("Disk full");
    default: return QStringLiteral("I/O error %1").arg(code);
  }
}

int ioCodeForErrno(int err) {
  switch (err) {
    case ENOENT: return 2;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
    case EINVAL: return 3;
    case EMFILE:
    case ENFILE: return 4;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case ETXTBSY:
    case EBUSY: return 5;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return 101;
    // Unlisted numbers pass through unchanged: EPIPE, 32 on Linux, ends as "I/O error 32".
    default: return err;
  }
}
}  // namespace errors
