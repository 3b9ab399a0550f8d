// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Files reached by the bytes of their names (text::encodeFileName), so that a
// name that is not UTF-8 opens too: Qt's own file classes decode and encode
// names as UTF-8 and lose such bytes.

#include <QString>

class QFile;
class QUrl;

namespace file_names {
// Opens file for reading; false when it does not open.
bool openForReading(QFile& file, const QString& path);
// The path made absolute against the current folder and cleaned of "." and
// "..", as text.
QString absoluteClean(const QString& path);
// The path of a local file URL, its percent-encoded bytes kept as the bytes
// of the name (QUrl::toLocalFile reads them as UTF-8).
QString localFileOfUrl(const QUrl& url);
}  // namespace file_names
