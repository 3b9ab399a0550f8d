// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop/font_file.h"

#include <QFile>
#include <fontconfig/fontconfig.h>

namespace fonts {
// Finds a face's file by asking fontconfig for its best match to a family, weight and upright
// slant, then comparing the answer with the request. The comparison is needed because fontconfig
// offers its nearest font even when the family is not installed.
QString faceFile(const QString& family, bool bold) {
  const int weight = bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR;
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) return {};
  const QByteArray name = family.toUtf8();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.constData()));
  FcPatternAddInteger(pattern, FC_WEIGHT, weight);
  FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (!match) return {};
  QString file;
  FcChar8* matchedFamily = nullptr;
  FcChar8* path = nullptr;
  int matchedWeight = -1;
  int index = 0;
  // The matched strings belong to `match`, so they are copied into QStrings before it is
  // destroyed. An absent index counts as 0; a face at index 1 of a collection gives an empty
  // result.
  if (FcPatternGetString(match, FC_FAMILY, 0, &matchedFamily) == FcResultMatch &&
      QString::fromUtf8(reinterpret_cast<const char*>(matchedFamily)) == family &&
      FcPatternGetInteger(match, FC_WEIGHT, 0, &matchedWeight) == FcResultMatch && matchedWeight == weight &&
      FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch &&
      (FcPatternGetInteger(match, FC_INDEX, 0, &index) != FcResultMatch || index == 0))
    file = QFile::decodeName(reinterpret_cast<const char*>(path));
  FcPatternDestroy(match);
  return file;
}
}  // namespace fonts
