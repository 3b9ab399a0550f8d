// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop/font_substitutes.h"

#include <QFont>
#include <QStringList>

namespace fonts {
void installSubstitutes() {
  const QStringList narrowSans{QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
                               QStringLiteral("DejaVu Sans")};
  QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"), narrowSans);
  QFont::insertSubstitutions(QStringLiteral("Arial"), narrowSans);
}
}  // namespace fonts
