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
QuorinError readBeyondEndOfFile();                  // "Read beyond end of file"
QuorinError rangeCheck();                           // "Range check error"
QuorinError listIndexOutOfBounds(int index);        // "List index out of bounds (%d)"
}  // namespace errors
