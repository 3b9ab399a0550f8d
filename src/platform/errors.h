// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Errors that handlers throw; the error guard shows their text in the error box.

#include <QString>
#include <exception>
#include <string>

class QuorinError : public std::exception {
 public:
  explicit QuorinError(QString text);
  const QString& text() const { return text_; }
  const char* what() const noexcept override { return utf8_.c_str(); }

 private:
  QString text_;
  std::string utf8_;
};

namespace errors {
QuorinError cannotOpenFile(const QString& path);    // "Cannot open file %s"
QuorinError cannotCreateFile(const QString& path);  // "Cannot create file %s"
// "Cannot create file %s: " and why, as the settings file reports it.
QuorinError cannotCreateFile(const QString& path, const QString& cause);
QuorinError readBeyondEndOfFile();                  // "Read beyond end of file"
QuorinError rangeCheck();                           // "Range check error"
QuorinError listIndexOutOfBounds(int index);        // "List index out of bounds (%d)"

// The text of an input/output error code: 2 "File not found", 3 "Invalid
// filename", 4 "Too many open files", 5 "File access denied", 100 "Read
// beyond end of file", 101 "Disk full", any other "I/O error %d".
QString ioErrorText(int code);
// The input/output error code for a system error number.
int ioCodeForErrno(int err);
}  // namespace errors
