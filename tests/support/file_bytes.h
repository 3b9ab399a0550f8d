// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Whole files as bytes, for tests that check what was written byte for byte.

#include <QByteArray>
#include <QString>

// The file's bytes; empty when it cannot be read.
QByteArray fileBytes(const QString& path);
// Writes the bytes, making the folder first; fails the test when it cannot.
void writeFileBytes(const QString& path, const QByteArray& bytes);
