// SPDX-License-Identifier: GPL-3.0-or-later
// What a screen reader meets: the lists, the position bar and the "..."
// buttons named, the windows with their roles, and the options dialog's
// radios laid out without overlapping one another.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QButtonGroup>
#include <QGroupBox>
#include <QLineEdit>
#include <QSlider>
#include <QStyle>
#include <QToolButton>

#include "app/about_box.h"
#include "app/main_window.h"
#include "playlist/entry_dialog.h"
#include "playlist/list_box.h"
#include "playlist/playlist_window.h"
#include "settings/options_dialog.h"
#include "support/test_bed.h"

namespace {

// Checks the windows as assistive technology and the eye meet them, each test on its own TestBed
// started from a zero settings file. The first asks Qt's accessibility interfaces for names and
// roles; the second measures the laid-out radio buttons of the options dialog.
QAccessibleInterface* reader(QWidget* w) { return QAccessible::queryAccessibleInterface(w); }

TEST(AccessibleNames, UnlabelledControlsAreNamedAndWindowsHaveTheirRoles) {
  TestBed bed;
  bed.writeZeroSettingsFile();
  ASSERT_TRUE(bed.create());
  struct Case {
    QWidget* control;
    QString name;
  };
  const Case cases[] = {
      {bed.form2()->ListBox1, QStringLiteral("Полный путь к файлу")},
      {bed.form2()->ListBox2, QStringLiteral("Комментарии, описание")},
      {bed.form1()->TrackBar1, QStringLiteral("Позиция")},
      {bed.form3()->SpeedButton1, QStringLiteral("Browse...")},
      {bed.form5()->DirectoryEdit1Button, QStringLiteral("Путь к файлам плей-листов (QRL-файлам)")},
      {bed.form5()->DirectoryEdit2Button, QStringLiteral("Путь к мультимедиа файлам")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.toStdString());
    // Stops the test here, since the next line dereferences the interface.
    ASSERT_NE(reader(c.control), nullptr);
    EXPECT_EQ(reader(c.control)->text(QAccessible::Name), c.name);
  }
  EXPECT_EQ(reader(bed.form1())->role(), QAccessible::Window);
  EXPECT_EQ(reader(bed.form2())->role(), QAccessible::Window);
  for (QWidget* dialog : std::initializer_list<QWidget*>{bed.form3(), bed.form5(), bed.aboutBox()})
    EXPECT_EQ(reader(dialog)->role(), QAccessible::Dialog) << dialog->objectName().toStdString();
}

TEST(AccessibleNames, TheOptionsRadiosDoNotOverlap) {
  TestBed bed;
  bed.writeZeroSettingsFile();
  ASSERT_TRUE(bed.create());
  TForm5* options = bed.form5();
  // Showing the dialog activates its layouts; before that the radios' geometry need not be final.
  options->show();
  for (QButtonGroup* group : {options->RadioGroup1Buttons, options->RadioGroup2Buttons, options->RadioGroup3Buttons}) {
    const QList<QAbstractButton*> radios = group->buttons();
    for (QAbstractButton* radio : radios) {
      SCOPED_TRACE(radio->text().toStdString());
      // Its indicator needs the full height.
      EXPECT_GE(radio->height(), radio->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorHeight, nullptr, radio));
      // The radio's own origin mapped into its parent gives a rectangle in the parent's
      // coordinates, the same ones rect() uses below.
      const QRect inGroup(radio->mapTo(radio->parentWidget(), QPoint()), radio->size());
      EXPECT_TRUE(radio->parentWidget()->rect().contains(inGroup)) << "outside its group";
      for (QAbstractButton* other : radios) {
        // A radio intersects itself, so it is skipped. Each pair is compared twice, once from
        // either side, so an overlap is reported under both radios.
        if (other != radio) {
          EXPECT_FALSE(radio->geometry().intersects(other->geometry())) << other->text().toStdString();
        }
      }
    }
  }
}

}  // namespace
