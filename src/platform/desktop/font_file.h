// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where a face lies on disk, as fontconfig matches it.

#include <QString>

namespace fonts {
// The file of the given family's regular or bold upright face; empty unless
// fontconfig's match is that very family and weight, the first face in its
// file (so a picture drawn from the file is the one Qt would draw).
QString faceFile(const QString& family, bool bold);
}  // namespace fonts
