// SPDX-License-Identifier: GPL-3.0-or-later
// Switching the interface language: the 44 texts, the window-definition
// texts until the first switch, and item texts changed without side effects.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>
#include <functional>

#include "app/main_window.h"
#include "playlist/playlist_window.h"
#include "settings/language_tables.h"
#include "settings/options_dialog.h"
#include "support/test_bed.h"

namespace {

// What a user sees of each row, in the order of the table, read from the controls.
std::vector<QString> shownTexts(TestBed& bed) {
  TForm1* m = bed.form1();
  TForm2* p = bed.form2();
  TForm5* o = bed.form5();
  // The order must follow language::rows(), since the tests compare by index. These 27 hints are
  // indexes 0 to 26 and the 17 options dialog texts appended below are 27 to 43, so Label5 is
  // index 40, which is row 41 of the table. A control put in the middle shifts all that follow.
  std::vector<QWidget*> hinted = {m->SpeedButton1,  m->SpeedButton2,  m->SpeedButton3,  m->SpeedButton4,
                                  m->SpeedButton5,  m->SpeedButton6,  m->SpeedButton7,  m->SpeedButton8,
                                  m->SpeedButton9,  m->SpeedButton10, m->SpeedButton11, m->SpeedButton12,
                                  m->TrackBar2,     p->SpeedButton1,  p->SpeedButton2,  p->SpeedButton3,
                                  p->SpeedButton4,  p->SpeedButton5,  p->SpeedButton6,  p->SpeedButton7,
                                  p->SpeedButton8,  p->SpeedButton9,  p->Button8,       p->Button9,
                                  p->SpeedButton12, p->SpeedButton13, p->SpeedButton14};
  std::vector<QString> texts;
  for (QWidget* w : hinted) {
    // The accessible name must equal the tool tip, so comparing the tool tip with the table covers
    // both.
    EXPECT_EQ(w->accessibleName(), w->toolTip()) << w->objectName().toStdString();
    texts.push_back(w->toolTip());
  }
  // Button ids must run from 0 in the order of the items: button() returns null for an unknown id,
  // and the text is read without a check.
  auto item = [](QButtonGroup* g, int i) { return g->button(i)->text(); };
  texts.insert(texts.end(), {o->CheckBox1->text(), o->CheckBox2->text(), o->RadioGroup1->title(),
                             item(o->RadioGroup1Buttons, 0), item(o->RadioGroup1Buttons, 1),
                             item(o->RadioGroup1Buttons, 2), o->RadioGroup2->title(),
                             item(o->RadioGroup2Buttons, 0), item(o->RadioGroup2Buttons, 1),
                             item(o->RadioGroup2Buttons, 2), o->RadioGroup3->title(),
                             item(o->RadioGroup3Buttons, 0), item(o->RadioGroup3Buttons, 1), o->Label5->text(),
                             o->Label6->text(), o->Button1->text(), o->Button3->text()});
  return texts;
}

// Creating the windows with a file name argument skips the settings, so no language has been
// applied yet and the controls still show the texts they were built with.
TEST(Language, WindowDefinitionTextsStandUntilTheFirstSwitch) {
  TestBed bed;
  ASSERT_TRUE(bed.create({QStringLiteral("/music/song.mp3")}));  // no settings read
  const std::vector<QString> shown = shownTexts(bed);
  const auto& rows = language::rows();
  for (size_t i = 0; i < rows.size(); ++i) {
    // Three controls start with a text other than the table's: main window SpeedButton12 (11), the
    // volume bar (12) and Label5 (40). They are checked one by one below.
    if (i == 11 || i == 12 || i == 40) continue;
    EXPECT_EQ(shown[i], rows[i].russian) << "row " << i + 1;
  }
  EXPECT_TRUE(shown[11].isEmpty());
  EXPECT_EQ(shown[12], QStringLiteral("Громкость - пока лишь для mp3, wma, avi, vma и wav файлов"));
  // The blank at the end belongs to the text. Row 41 of the table has none, so the first switch to
  // Russian removes it.
  EXPECT_EQ(shown[40], QStringLiteral("Путь к файлам плей-листов (QRL-файлам) "));
}

// After the first switch no row is exempt: the three that differ at the start must match the table
// too. The second round starts from texts set by a switch instead of the built-in ones.
TEST(Language, SwitchingBackAndForthSetsEveryText) {
  TestBed bed;
  ASSERT_TRUE(bed.create({QStringLiteral("/music/song.mp3")}));
  TForm5* o = bed.form5();
  const auto& rows = language::rows();
  for (int round = 0; round < 2; ++round) {
    o->RadioGroup3Buttons->button(1)->click();
    std::vector<QString> shown = shownTexts(bed);
    for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(shown[i], rows[i].english) << "row " << i + 1;
    o->RadioGroup3Buttons->button(0)->click();
    // The vector holds the texts as they were when read, so it has to be read again after each
    // click.
    shown = shownTexts(bed);
    for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(shown[i], rows[i].russian) << "row " << i + 1;
  }
}

// Pins single texts letter by letter, where the other tests only compare the controls with the
// table and would follow any edit to it. The backslash in row 2, the blank ending row 16 and
// spellings such as "Mive" in row 24 must all stay.
TEST(Language, TextsThatAreEasyToMisread) {
  const auto& rows = language::rows();
  struct Case {
    size_t row;
    bool english;
    const char* text;
  };
  const Case cases[] = {
      {1, false, "\"Бесконечное\" воспроизведение по кругу"},
      {2, true, "Show\\hide PLAYLIST"},
      {13, false, "Громкость"},
      {16, true, "Save PLAYLIST as ... "},
      {24, true, "Mive DOWN"},
      {26, true, "Sorting by pathes"},
      {31, true, "Standart"},
      {36, true, "Center"},
      {38, true, "Language/Язык"},
      {38, false, "Language/Язык"},
      {40, false, "English"},
      {41, false, "Путь к файлам плей-листов (QRL-файлам)"},
      {44, true, "Cancel"},
  };
  for (const Case& c : cases) {
    // Cases count rows from 1, as the failure messages do, so row 44 is rows[43]; a row of 0 would
    // be out of range.
    const QString& actual = c.english ? rows[c.row - 1].english : rows[c.row - 1].russian;
    EXPECT_EQ(actual, QString::fromUtf8(c.text)) << "row " << c.row;
  }
  EXPECT_EQ(rows[0].russian.at(0), QLatin1Char('"'));
}

TEST(Language, ItemTextsChangeWithoutChangingTheSelectionOrRunningClickHandling) {
  TestBed bed;
  ASSERT_TRUE(bed.create({QStringLiteral("/music/song.mp3")}));
  TForm5* o = bed.form5();
  // Both choices are clicked before the controls are disabled, so that the handling of these
  // clicks cannot undo the state set up below.
  o->RadioGroup1Buttons->button(2)->click();
  o->RadioGroup2Buttons->button(2)->click();
  // A state no click handling would leave: any handling run would show.
  o->SpinEdit1->setEnabled(false);
  o->SpinEdit3->setEnabled(false);
  o->RadioGroup2->setEnabled(false);
  o->RadioGroup3Buttons->button(1)->click();
  EXPECT_EQ(o->screenSizeChoice(), 2);
  EXPECT_EQ(o->screenPositionChoice(), 2);
  EXPECT_EQ(o->languageChoice(), 1);
  EXPECT_FALSE(o->SpinEdit1->isEnabled());
  EXPECT_FALSE(o->SpinEdit3->isEnabled());
  EXPECT_FALSE(o->RadioGroup2->isEnabled());
  // Shows that the item texts really were rewritten; without it the checks above would also pass
  // if the switch had done nothing.
  EXPECT_EQ(o->RadioGroup1Buttons->button(2)->text(), QStringLiteral("User"));
}

TEST(Language, CloseWithoutSaveReturnsToTheSavedLanguage) {
  struct Case {
    const char* what;
    bool settingsRead;
    int savedLanguage;
  };
  const Case cases[] = {
      {"no settings file read in this run: Russian", false, 0},
      {"saved English", true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestBed bed;
    if (c.settingsRead) {
      // A settings record of zero bytes except for the language at offset 257, where 1 is English.
      // It must be on disk before create(), which reads it when called without arguments.
      QByteArray record(2076, '\0');
      record[257] = char(c.savedLanguage);
      bed.writeFile(QStringLiteral("config/Mirtel Quorin.ini"), record);
      ASSERT_TRUE(bed.create());
    } else {
      ASSERT_TRUE(bed.create({QStringLiteral("/music/song.mp3")}));
    }
    TForm5* o = bed.form5();
    // Picks the language that is not saved: 1 - 0 clicks English, 1 - 1 clicks Russian. Closing
    // with Button3 then has something to take back.
    o->RadioGroup3Buttons->button(1 - c.savedLanguage)->click();
    o->show();
    o->Button3->click();
    EXPECT_EQ(o->languageChoice(), c.savedLanguage);
    // Checks a text in another window too, because putting back only the radio button would
    // satisfy the check before it.
    EXPECT_EQ(bed.form2()->SpeedButton1->toolTip(),
              c.savedLanguage == 0 ? QStringLiteral("Загрузить список произведений") : QStringLiteral("Load PLAYLIST"));
  }
}

}  // namespace
