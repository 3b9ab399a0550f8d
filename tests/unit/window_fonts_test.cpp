// SPDX-License-Identifier: GPL-3.0-or-later
// The fonts the windows are built with: line edits laid out in their window's
// font while they are made, and nothing else about fonts changed by it.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>

#include "platform/desktop/font_substitutes.h"
#include "platform/desktop/line_edit_font.h"
#include "support/run_tool.h"
#include "support/test_bed.h"

namespace {

QString fontFileFor(const QString& pattern) {
  return QFileInfo(toolOutput(QStringLiteral("fc-match"), {QStringLiteral("-f"), QStringLiteral("%{file}"), pattern}))
      .canonicalFilePath();
}

bool isMapped(const QString& file) {
  QFile maps(QStringLiteral("/proc/self/maps"));
  return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(QFile::encodeName(file));
}

TEST(WindowFonts, LineEditsLoadNoFaceForTheApplicationFontAndEveryFontStaysAsItWas) {
  fonts::installSubstitutes();
  const QFont application = QApplication::font();
  const QString applicationFace = fontFileFor(application.family());
  const QString windowFace = fontFileFor(QStringLiteral("Liberation Sans"));
  ASSERT_FALSE(applicationFace.isEmpty());

  TestBed bed;
  bed.writeZeroSettingsFile();
  ASSERT_TRUE(bed.create());

  EXPECT_EQ(QApplication::font(), application);
  int lineEdits = 0;
  for (QWidget* top : QApplication::topLevelWidgets()) {
    // A window without a font of its own has the application's.
    if (top->font().resolveMask() == 0) {
      EXPECT_EQ(top->font().toString(), application.toString()) << top->metaObject()->className();
    }
    for (QLineEdit* edit : top->findChildren<QLineEdit*>()) {
      ++lineEdits;
      // Made in the window's font, it has it (a number field sets its digits' size itself).
      EXPECT_EQ(edit->font().family(), top->font().family()) << edit->objectName().toStdString();
    }
  }
  EXPECT_GT(lineEdits, 4);
  if (applicationFace == windowFace) GTEST_SKIP() << "the application font is the windows' face here";
  EXPECT_FALSE(isMapped(applicationFace)) << applicationFace.toStdString() << " was loaded for nothing";
}

TEST(WindowFonts, TheLayoutFontIsTheApplicationFontOnlyWhileItLives) {
  const QFont application = QApplication::font();
  QWidget window;
  window.setFont(QFont(QStringLiteral("Liberation Serif"), 13));
  {
    const fonts::LineEditFont layout(&window);
    EXPECT_EQ(QGuiApplication::font().family(), QStringLiteral("Liberation Serif"));
    EXPECT_EQ(QFont().pointSize(), 13);  // what a line edit lays out with while it is made
  }
  EXPECT_EQ(QApplication::font(), application);
  EXPECT_EQ(QWidget().font(), application);
}

}  // namespace
