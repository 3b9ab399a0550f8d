// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The whole content of a file, for the playlist readers.

#include <QByteArray>
#include <QString>

// More than any list holds: a million entries of ordinary paths take 110 MB,
// 65,535 entries of long paths under 40 MB. A larger file is no list (a film
// chosen by mistake), and reading it would take twice its size in memory.
constexpr qint64 kMaxListFileBytes = qint64(256) << 20;

// Throws "Cannot open file %s" when the file cannot be opened or read, and
// the same with the reason for anything but a regular file (a FIFO would wait
// for a writer, a device never ends) and for a file over kMaxListFileBytes.
QByteArray readFileBytes(const QString& path);
