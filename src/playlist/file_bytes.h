#pragma once
// The whole content of a file, for the playlist readers.

#include <QByteArray>
#include <QString>

// Throws "Cannot open file %s" when the file cannot be opened or read.
QByteArray readFileBytes(const QString& path);
