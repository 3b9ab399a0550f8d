#pragma once
// The whole content of a file, for the playlist readers.

#include <QByteArray>
#include <QString>

// More than any list holds: 65,535 entries of long paths stay under 40 MB.
constexpr qint64 kMaxListFileBytes = qint64(64) << 20;

// Throws "Cannot open file %s" when the file cannot be opened or read, and
// the same with the reason for anything but a regular file (a FIFO would wait
// for a writer, a device never ends) and for a file over kMaxListFileBytes.
QByteArray readFileBytes(const QString& path);
