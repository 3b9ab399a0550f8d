// SPDX-License-Identifier: GPL-3.0-or-later
// Creation step 1: the ".qrl" association.
#include "app/main_window.h"

#include "platform/desktop/association_store.h"
#include "platform/desktop/dialogs.h"

namespace {
// Latin letters A to Z match in either case; every other character, Cyrillic
// letters included, must match exactly.
bool sameIgnoringLatinCase(const QString& a, const QString& b) {
  if (a.size() != b.size()) return false;
  auto fold = [](char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c - u'A' + u'a') : c; };
  for (qsizetype i = 0; i < a.size(); ++i)
    if (fold(a[i].unicode()) != fold(b[i].unicode())) return false;
  return true;
}
}  // namespace

void TForm1::CheckFileAssociation() {
  AssociationStore* store = context.association;
  if (!store) return;
  const QString noClass = QStringLiteral("No such class");
  const QString program = context.programPath;
  const QString fileClass = store->readFileClass(noClass);
  if (fileClass == noClass) {
    store->writeEntries(program);
    return;
  }
  const QString command = store->readOpenCommand(fileClass, QString());
  if (sameIgnoringLatinCase(command, store->expectedCommand(program))) return;
  // An installed entry of this program, picked in a file manager, is ours too.
  if (store->runsProgram(command, program)) return;
  const MessageAnswer answer =
      context.dialogs.message(this, QStringLiteral("Mirtel Quorin"),
                                   QStringLiteral("Расширение 'qrl' не связано с программой Mirtel Quorin. Связать?"),
                                   MessageButtons::YesNo, MessageIcon::None);
  if (answer == MessageAnswer::Yes) store->writeEntries(program);
}
