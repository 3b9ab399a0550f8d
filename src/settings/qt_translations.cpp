// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include "settings/language_tables.h"

namespace qt_translations {

// Keeps one Russian translator, loaded on first need, and installs or removes it as the language
// changes.
void follow(int language) {
  static QTranslator* russian = nullptr;
  auto* application = QCoreApplication::instance();
  if (!application) return;
  // Any value other than English takes the Russian path below.
  if (language == language::English) {
    if (russian) QCoreApplication::removeTranslator(russian);
    return;
  }
  // A failed load resets the pointer to null, so the next call for Russian tries again.
  if (!russian) {
    russian = new QTranslator(application);
    // qtbase_ru from Debian's qt6-translations-l10n; without it Qt stays English.
    if (!russian->load(QStringLiteral("qtbase_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
      delete russian;
      russian = nullptr;
      return;
    }
  }
  QCoreApplication::installTranslator(russian);
}

}  // namespace qt_translations
