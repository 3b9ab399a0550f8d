// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Qt's own texts (message-box buttons, the file and font dialogs) in the
// interface language: Qt's Russian catalogue while Russian is chosen, Qt's
// English source texts otherwise.

namespace qt_translations {

// 0 Russian, 1 English (the language choice of the options dialog).
void follow(int language);

}  // namespace qt_translations
