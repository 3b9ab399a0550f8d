// SPDX-License-Identifier: GPL-3.0-or-later
// Qt's own texts follow the interface language: the message boxes' buttons in
// Russian while Russian is chosen (also before any language is applied), in
// English once English is chosen, and back.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QMessageBox>

#include "settings/options_dialog.h"
#include "support/test_bed.h"

namespace {

QString yesText() {
  QMessageBox box(QMessageBox::Question, QStringLiteral("t"), QStringLiteral("q"), QMessageBox::Yes | QMessageBox::No);
  return box.button(QMessageBox::Yes)->text().remove(QLatin1Char('&'));
}

TEST(QtTranslations, MessageBoxButtonsSpeakTheInterfaceLanguage) {
  TestBed bed;
  bed.writeZeroSettingsFile();
  ASSERT_TRUE(bed.create());
  EXPECT_EQ(yesText(), QStringLiteral("Да")) << "Russian from the start";
  bed.form5()->RadioGroup3Buttons->button(1)->click();
  EXPECT_EQ(yesText(), QStringLiteral("Yes"));
  bed.form5()->RadioGroup3Buttons->button(0)->click();
  EXPECT_EQ(yesText(), QStringLiteral("Да"));
}

}  // namespace
