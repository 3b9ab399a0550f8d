// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Whole files as bytes, for tests that check what was written byte for byte.

#include <QByteArray>
#include <QList>
#include <QString>

// The file's bytes; empty when it cannot be read.
QByteArray fileBytes(const QString& path);
// Writes the bytes, making the folder first; fails the test when it cannot.
void writeFileBytes(const QString& path, const QByteArray& bytes);

// Files named by bytes that need not be UTF-8, removed again when this goes:
// Qt's own file classes, QTemporaryDir's clean-up among them, never see them.
class NameBytesFiles {
 public:
  NameBytesFiles() = default;
  NameBytesFiles(const NameBytesFiles&) = delete;
  NameBytesFiles& operator=(const NameBytesFiles&) = delete;
  ~NameBytesFiles();
  // Makes the file at path with the content; false when it cannot.
  bool make(const QByteArray& path, const QByteArray& content = {});

 private:
  QList<QByteArray> made_;
};
