// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// "Mirtel Quorin.ini": one 2,076-byte settings record and nothing else.
// File failures are thrown as input/output errors whose text follows the
// error code ("File not found", "Read beyond end of file", "I/O error 13" ...).

#include <QString>

#include "platform/errors.h"

class SettingsRecord;

namespace settings_file {

inline constexpr const char* FileName = "Mirtel Quorin.ini";

// The settings file's path in the given folder.
QString pathIn(const QString& folder);

// The text of an input/output error code.
QString ioErrorText(int code);
QuorinError ioError(int code);
// The input/output error code for a system error number.
int ioCodeForErrno(int err);

// Reads the first record of the file into `record`. A file shorter than a
// record leaves the bytes it held in the record and throws code 100.
void readRecord(const QString& path, SettingsRecord& record);

// Replaces the file by the record's bytes, creating the folder when missing.
// The new file is written beside the old one and renamed over it, so on any
// failure the old file stays as it was.
void writeRecord(const QString& path, const SettingsRecord& record);
}  // namespace settings_file
