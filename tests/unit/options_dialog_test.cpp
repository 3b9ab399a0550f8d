// SPDX-License-Identifier: GPL-3.0-or-later
// The options dialog: the size and position handling, changes made from
// code, always on top, Save with its range checks, Close and the folders.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <QDir>

#include "app/main_window.h"
#include "playlist/list_box.h"
#include "playlist/playlist_window.h"
#include "settings/options_dialog.h"
#include "support/test_bed.h"

namespace {

// Gives each test its own set of windows, started from a settings file of zeros. The file is
// written before the windows are created, and the tests count on the state that follows: item 0
// chosen in each group and both check boxes off. When create() fails, the fatal assertion keeps
// the test body from running with a null f.
class OptionsDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    bed.writeZeroSettingsFile();
    ASSERT_TRUE(bed.create());
    f = bed.form5();
  }
  // Item 0 is Standard, 1 Full and 2 User. click() acts like a user's click and runs the click
  // handling, which setting the checked state directly need not do.
  void clickSize(int i) { f->RadioGroup1Buttons->button(i)->click(); }
  // Item 0 is Left top, 1 Centre and 2 the user's own position. Qt ignores click() on a disabled
  // button, so this does nothing while Full has the position group disabled.
  void clickPosition(int i) { f->RadioGroup2Buttons->button(i)->click(); }
  // Reads one field for the whole set after checking that both fields and their labels agree. The
  // checks are not fatal, so a disagreement is reported and the caller still gets a value.
  bool sizeFieldsEnabled() const {
    EXPECT_EQ(f->SpinEdit1->isEnabled(), f->Label1->isEnabled());
    EXPECT_EQ(f->SpinEdit2->isEnabled(), f->Label2->isEnabled());
    EXPECT_EQ(f->SpinEdit1->isEnabled(), f->SpinEdit2->isEnabled());
    return f->SpinEdit1->isEnabled();
  }
  bool positionFieldsEnabled() const {
    EXPECT_EQ(f->SpinEdit3->isEnabled(), f->Label3->isEnabled());
    EXPECT_EQ(f->SpinEdit4->isEnabled(), f->Label4->isEnabled());
    EXPECT_EQ(f->SpinEdit3->isEnabled(), f->SpinEdit4->isEnabled());
    return f->SpinEdit3->isEnabled();
  }
  // Gives an empty array when the file cannot be opened, so a missing file and an empty one
  // compare as equal.
  QByteArray settingsFile() const {
    QFile file(bed.settingsFilePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  TestBed bed;
  TForm5* f = nullptr;
};

TEST_F(OptionsDialog, WindowDefinitionValuesAndLayout) {
  EXPECT_EQ(f->windowTitle(), QStringLiteral("Options"));
  EXPECT_FALSE(f->isModal());
  EXPECT_FALSE(f->windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(f->windowFlags() & Qt::WindowSystemMenuHint);
  EXPECT_EQ(f->size(), QSize(308, 295));
  EXPECT_FALSE(f->minimizeToTray());
  EXPECT_FALSE(f->alwaysOnTop());
  EXPECT_EQ(f->screenSizeChoice(), 0);
  EXPECT_EQ(f->screenPositionChoice(), 0);
  EXPECT_EQ(f->languageChoice(), 0);
  EXPECT_EQ(f->userWidth(), 0);
  EXPECT_TRUE(f->DirectoryEdit1->text().isEmpty());
  for (QFrame* bevel : {f->Bevel1, f->Bevel2, f->Bevel3, f->Bevel4, f->Bevel5})
    EXPECT_EQ(bevel->frameShadow(), QFrame::Sunken);
  // Showing the dialog also sets which fields are enabled, so the field checks come after it.
  f->show();
  EXPECT_FALSE(sizeFieldsEnabled());
  EXPECT_FALSE(positionFieldsEnabled());
  f->hide();
}

TEST_F(OptionsDialog, SizeAndPositionHandling) {
  struct Case {
    const char* what;
    int size, position;   // the state before the user's click
    char click;           // 's' size, 'p' position, 'w' show the dialog
    // The index of the button to click; it has no meaning for 'w'.
    int item;
    int endSize, endPosition;
    // The expected enabled states after the action: the size fields, the position fields and the
    // position group as a whole.
    bool sizeFields, positionFields, positionGroup;
  };
  // In the second row the dialog starts at User with Centre. Clicking Standard moves the position
  // to Left top, yet the position fields end up enabled, because the size handling enables them
  // after that move. Under Full the position choice keeps its value 2 while its group is disabled,
  // so going back to User finds it again.
  const Case cases[] = {
      {"Centre with Standard falls back to Left top", 0, 0, 'p', 1, 0, 0, false, false, true},
      {"Standard with Centre moves the position; the size handling enables after", 2, 1, 's', 0, 0, 0, false, true,
       true},
      {"Full disables the position group and all fields", 2, 2, 's', 1, 1, 2, false, false, false},
      {"User enables everything again", 1, 2, 's', 2, 2, 2, true, true, true},
      {"user position enables its fields", 2, 0, 'p', 2, 2, 2, true, true, true},
      {"Centre with user size disables the position fields", 2, 2, 'p', 1, 2, 1, true, false, true},
      {"showing with User size and Left top disables only the position fields", 2, 0, 'w', 0, 2, 0, true, false,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // An earlier row may have ended with Full, where a click on a position does nothing. For the
    // same reason the position is clicked before the row's own size.
    clickSize(2);  // everything enabled
    clickPosition(c.position);
    clickSize(c.size);
    // setValue works on disabled fields too. The two numbers must still be there at the end,
    // whatever was enabled or disabled in between.
    f->SpinEdit1->setValue(640);
    f->SpinEdit3->setValue(10);
    if (c.click == 's') clickSize(c.item);
    if (c.click == 'p') clickPosition(c.item);
    if (c.click == 'w') {
      // Enabled by hand, so that the position field can end up disabled only if showing the dialog
      // does it. The labels and second fields are left alone, and the helpers then check that all
      // of them agree.
      f->SpinEdit1->setEnabled(true);
      f->SpinEdit3->setEnabled(true);
      f->show();
      f->hide();
    }
    EXPECT_EQ(f->screenSizeChoice(), c.endSize);
    EXPECT_EQ(f->screenPositionChoice(), c.endPosition);
    EXPECT_EQ(sizeFieldsEnabled(), c.sizeFields);
    EXPECT_EQ(positionFieldsEnabled(), c.positionFields);
    EXPECT_EQ(f->RadioGroup2->isEnabled(), c.positionGroup);
    EXPECT_EQ(f->userWidth(), 640) << "values are kept";
    EXPECT_EQ(f->userX(), 10);
  }
}

TEST_F(OptionsDialog, ApplyingARecordSelectsItemsByTheRuleForChangesFromCode) {
  struct Case {
    const char* what;
    int size, position, language;
    int endSize, endPosition, endLanguage;
  };
  // The second row gives size 9 and language 7 where the last items are 2 and 1, and those last
  // items are what gets selected.
  const Case cases[] = {
      {"Standard with Centre is applied as Left top", 0, 1, 0, 0, 0, 0},
      {"an index beyond the last selects the last", 9, 0, 7, 2, 0, 1},
      {"plain values", 1, 2, 1, 1, 2, 1},
      {"user size, centred", 2, 1, 0, 2, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The setters change the record alone; ApplySettings carries the values over to the controls.
    bed.app->settings.setScreenSize(uint8_t(c.size));
    bed.app->settings.setScreenPosition(uint8_t(c.position));
    bed.app->settings.setLanguageIndex(uint8_t(c.language));
    f->ApplySettings();
    EXPECT_EQ(f->screenSizeChoice(), c.endSize);
    EXPECT_EQ(f->screenPositionChoice(), c.endPosition);
    EXPECT_EQ(f->languageChoice(), c.endLanguage);
  }
  // The size handling ran when the size changed: Full disabled the position group.
  bed.app->settings.setScreenSize(1);
  // The last row left the size at 2, so 1 is a real change here.
  f->ApplySettings();
  EXPECT_FALSE(f->RadioGroup2->isEnabled());
}

TEST_F(OptionsDialog, ApplyingRecordValuesToTheWindows) {
  // A reference to the live record, not a copy: ApplySettings has to see these changes.
  SettingsRecord& r = bed.app->settings;
  r.setFontName(QStringLiteral("Courier"));
  r.setFontSize(14);
  r.setLastPlaylist(QStringLiteral("/l/a.qrl"));
  r.setPlaylistFolder(QStringLiteral("/lists"));
  r.setMediaFolder(QStringLiteral("/media"));
  r.setMinimizeToTray(true);
  // The largest number a 16-bit field holds. It must arrive in the dialog uncut and without
  // turning negative.
  r.setUserWidth(65535);
  r.setUserHeight(480);
  r.setUserX(3);
  r.setUserY(4);
  f->ApplySettings();
  TForm2* p = bed.form2();
  for (ListBox* list : {p->ListBox1, p->ListBox2}) {
    EXPECT_EQ(list->font().family(), QStringLiteral("Courier"));
    EXPECT_EQ(list->font().pointSize(), 14);
  }
  // Applying puts the last playlist into OpenDialogFileName, while Save takes it from
  // PlaylistFileName. The two are separate members.
  EXPECT_EQ(p->OpenDialogFileName, QStringLiteral("/l/a.qrl"));
  EXPECT_EQ(f->DirectoryEdit1->text(), QStringLiteral("/lists"));
  EXPECT_EQ(f->DirectoryEdit2->text(), QStringLiteral("/media"));
  EXPECT_TRUE(f->minimizeToTray());
  EXPECT_EQ(f->userWidth(), 65535);
  EXPECT_EQ(f->userHeight(), 480);
  EXPECT_EQ(f->userX(), 3);
  EXPECT_EQ(f->userY(), 4);

  // An empty name and a size of 0 leave the font as it is.
  r.setFontName(QString());
  r.setFontSize(0);
  f->ApplySettings();
  EXPECT_EQ(p->ListBox1->font().family(), QStringLiteral("Courier"));
  EXPECT_EQ(p->ListBox1->font().pointSize(), 14);
}

TEST_F(OptionsDialog, AlwaysOnTopChangesOnlyTheMainWindowAndRunsOnlyOnAChange) {
  TForm1* main = bed.form1();
  TForm2* playlist = bed.form2();
  main->show();
  playlist->show();
  // The playlist window is meant to be hidden but is still up: the click
  // handling hides it, and only the click handling does.
  main->PlaylistShown = 0;
  // The record and the check box are both off already, so applying this is no change. The visible
  // playlist window is the proof, since the click handling would have hidden it.
  bed.app->settings.setAlwaysOnTop(false);
  f->ApplySettings();
  EXPECT_TRUE(playlist->isVisible()) << "an unchanged value runs no click handling";

  // A marker: the show handling would replace this text, so it shows whether that handling ran
  // when the window came back.
  main->Label1->setText(QStringLiteral("Track"));
  bed.app->settings.setAlwaysOnTop(true);
  f->ApplySettings();
  EXPECT_EQ(main->Label1->text(), QStringLiteral("Track")) << "the re-created window ran the show handling";
  EXPECT_TRUE(f->alwaysOnTop());
  EXPECT_TRUE(main->windowFlags() & Qt::WindowStaysOnTopHint);
  // Qt hides a window when its flags are changed, so the handling has to show it again.
  EXPECT_TRUE(main->isVisible()) << "the re-created window is shown again";
  EXPECT_FALSE(playlist->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_FALSE(f->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_FALSE(playlist->isVisible());

  // Now by a user's click, from on to off. The playlist window is already hidden, and the change
  // must not bring it up.
  f->CheckBox2->click();
  EXPECT_FALSE(main->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_TRUE(main->isVisible());
  EXPECT_FALSE(playlist->isVisible()) << "a hidden playlist window stays hidden";

  // A main window hidden (in the tray) stays hidden.
  main->hide();
  // The box goes from off to on again. Showing the window after the flag change must depend on
  // whether it was visible before; otherwise this click would bring it back.
  f->CheckBox2->click();
  EXPECT_TRUE(main->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_FALSE(main->isVisible());
}

TEST_F(OptionsDialog, SaveCollectsEveryFieldAndWritesTheFile) {
  TForm2* p = bed.form2();
  // Save takes the font name and size from this list, not from a control in the dialog.
  QFont font(QStringLiteral("Courier"), 12);
  p->ListBox1->setFont(font);
  p->PlaylistFileName = QStringLiteral("/l/mix.qrl");
  // Remains behind the reserved texts are kept; the padding is never touched.
  bed.app->settings.setReservedText(2, QStringLiteral("Reserved words"));
  // A marker byte in the padding. Save has to update the record in place: building a new one would
  // lose it.
  bed.app->settings.setByte(1029, 0x5A);
  f->RadioGroup3Buttons->button(1)->click();
  f->CheckBox1->click();
  f->CheckBox2->click();
  f->DirectoryEdit1->setText(QStringLiteral("/lists"));
  f->DirectoryEdit2->setText(QStringLiteral("/media"));
  f->RadioGroup1Buttons->button(2)->click();
  f->SpinEdit1->setValue(800);
  f->SpinEdit2->setValue(600);
  f->RadioGroup2Buttons->button(2)->click();
  f->SpinEdit3->setValue(65535);
  f->SpinEdit4->setValue(0);
  f->show();
  f->Button1->click();

  EXPECT_FALSE(f->isVisible());
  // A fresh record filled from the file, so the checks below see what was written and not what the
  // program holds in memory.
  SettingsRecord stored;
  stored.overwrite(settingsFile());
  ASSERT_EQ(settingsFile().size(), 2076);
  EXPECT_EQ(stored.fontName(), QStringLiteral("Courier"));
  EXPECT_EQ(stored.fontSize(), 12);
  EXPECT_EQ(stored.languageIndex(), 1);
  EXPECT_EQ(stored.lastPlaylist(), QStringLiteral("/l/mix.qrl"));
  EXPECT_EQ(stored.playlistFolder(), QStringLiteral("/lists"));
  EXPECT_EQ(stored.mediaFolder(), QStringLiteral("/media"));
  EXPECT_TRUE(stored.alwaysOnTop());
  EXPECT_TRUE(stored.minimizeToTray());
  EXPECT_EQ(stored.screenSize(), 2);
  EXPECT_EQ(stored.userWidth(), 800);
  EXPECT_EQ(stored.userHeight(), 600);
  EXPECT_EQ(stored.screenPosition(), 2);
  // 65535 and 0 are the two ends of the accepted range; the range test below shows 70000 and -1
  // refused.
  EXPECT_EQ(stored.userX(), 65535);
  EXPECT_EQ(stored.userY(), 0);
  EXPECT_EQ(stored.byteAt(1029), 0x5A);
  // Save sets all four texts to the same word, including number 2, which held a longer one.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(stored.reservedText(i), QStringLiteral("Reserv")) << i;
  // One byte stands before the text of number 2, and the new word covers six letters, hence the 7.
  // The old text was "Reserved words", so its last eight characters are still in place behind the
  // shorter word.
  EXPECT_EQ(stored.bytes().mid(1564 + 7, 8), QByteArray("ed words"));
}

TEST_F(OptionsDialog, SaveStopsAtAValueOutOfRange) {
  struct Case {
    const char* what;
    // Makes one value invalid after the loop has set all the others to valid ones, so the error
    // can come from that value alone.
    std::function<void(TForm5*, TForm2*)> change;
    bool userWidthCollected;  // a field before the failing one keeps its new value
  };
  // The rows show the order in which Save collects. The font comes before the width, so a font of
  // 300 points leaves the record's width at 0. The height and y come after it, so their failures
  // find the width 321 already stored.
  const Case cases[] = {
      {"width 70000", [](TForm5* form5, TForm2*) { form5->SpinEdit1->setValue(70000); }, false},
      {"height -5", [](TForm5* form5, TForm2*) { form5->SpinEdit2->setValue(-5); }, true},
      {"y -1", [](TForm5* form5, TForm2*) { form5->SpinEdit4->setValue(-1); }, true},
      {"a font above 255 points", [](TForm5*, TForm2* p) { p->ListBox1->setFont(QFont(QStringLiteral("Arial"), 300)); },
       false},
  };
  const QByteArray before = settingsFile();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A row that got past the width leaves 321 in the record, so it is set back to 0 to tell the
    // next row's result apart.
    bed.app->settings.setUserWidth(0);
    f->SpinEdit1->setValue(321);
    f->SpinEdit2->setValue(1);
    f->SpinEdit4->setValue(1);
    bed.form2()->ListBox1->setFont(QFont(QStringLiteral("Arial"), 8));
    c.change(f, bed.form2());
    f->show();
    // Announced before the click, because the message comes up while click() is still running.
    bed.dialogs.expectError(QStringLiteral("Range check error"));
    f->Button1->click();
    EXPECT_TRUE(bed.dialogs.allShown());
    EXPECT_TRUE(f->isVisible()) << "the dialog stays open";
    EXPECT_EQ(settingsFile(), before) << "nothing is written";
    EXPECT_EQ(bed.app->settings.userWidth(), c.userWidthCollected ? 321 : 0);
  }
}

TEST_F(OptionsDialog, TextThatIsNoNumberReadsAsZero) {
  // The old value that must not come back once the text has been deleted.
  f->SpinEdit1->setValue(55);
  clickSize(2);  // the user size fields are open for typing
  f->show();
  f->activateWindow();
  // Keyboard focus needs an active window; without it the key presses and the focus checks below
  // would prove nothing.
  ASSERT_TRUE(QTest::qWaitForWindowActive(f));
  // The text of a spin box is edited in a line edit that is its child, so it is looked up by type.
  QLineEdit* edit = f->SpinEdit1->findChild<QLineEdit*>();
  ASSERT_NE(edit, nullptr);
  f->SpinEdit1->setFocus(Qt::MouseFocusReason);
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Delete);
  QTest::keyClicks(edit, QStringLiteral("abc"));
  EXPECT_TRUE(edit->text().isEmpty()) << "letters are refused, the field stays empty";
  // The user moves on to the next field, as Tab does.
  QTest::keyClick(f, Qt::Key_Tab);
  // Leaving the field is the critical moment: a plain QSpinBox then puts its last valid value,
  // here 55, back in place of text it cannot read.
  ASSERT_FALSE(f->SpinEdit1->hasFocus());
  EXPECT_TRUE(edit->text().isEmpty()) << "the field does not fall back to its old value";
  EXPECT_EQ(f->userWidth(), 0);
  f->Button1->click();
  SettingsRecord stored;
  stored.overwrite(settingsFile());
  EXPECT_EQ(stored.userWidth(), 0);
}

// A screen reader's actions on the choices: its toggle sets a button's state
// without a click, and the click handling must run all the same.
TEST_F(OptionsDialog, AScreenReadersToggleRunsTheClickHandling) {
  // Goes through the accessibility interface as a screen reader does, without calling click(). A
  // failed assertion in here leaves the lambda and not the test, but the test is still marked as
  // failed.
  const auto toggle = [](QAbstractButton* button) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
    ASSERT_NE(accessible, nullptr);
    ASSERT_NE(accessible->actionInterface(), nullptr);
    const QString action = QAccessibleActionInterface::toggleAction();
    ASSERT_TRUE(accessible->actionInterface()->actionNames().contains(action));
    accessible->actionInterface()->doAction(action);
  };
  // A fallback that sets one button without clearing another could leave two checked, or none. The
  // choice index alone would not show that, so the checked buttons are counted.
  const auto checkedIn = [](QButtonGroup* group) {
    int checked = 0;
    for (QAbstractButton* button : group->buttons()) checked += button->isChecked();
    return checked;
  };
  TForm1* main = bed.form1();
  main->show();
  clickSize(0);  // Standard

  // Centre with Standard falls back to Left top, one item checked in each group.
  toggle(f->RadioGroup2Buttons->button(1));
  EXPECT_EQ(f->screenPositionChoice(), 0);
  EXPECT_EQ(f->screenSizeChoice(), 0);
  EXPECT_EQ(checkedIn(f->RadioGroup2Buttons), 1);
  EXPECT_EQ(checkedIn(f->RadioGroup1Buttons), 1);
  EXPECT_FALSE(positionFieldsEnabled());

  toggle(f->RadioGroup1Buttons->button(1));  // Full
  EXPECT_EQ(f->screenSizeChoice(), 1);
  EXPECT_FALSE(f->RadioGroup2->isEnabled());
  toggle(f->RadioGroup1Buttons->button(2));  // User
  EXPECT_TRUE(sizeFieldsEnabled());
  EXPECT_TRUE(f->RadioGroup2->isEnabled());
  toggle(f->RadioGroup2Buttons->button(2));  // user position
  EXPECT_TRUE(positionFieldsEnabled());
  // A chosen item toggled again stays chosen.
  toggle(f->RadioGroup2Buttons->button(2));
  EXPECT_EQ(f->screenPositionChoice(), 2);
  EXPECT_TRUE(positionFieldsEnabled());

  toggle(f->RadioGroup3Buttons->button(1));  // English
  // The changed caption shows that the language handling ran; a checked button by itself would
  // not.
  EXPECT_EQ(f->RadioGroup1Buttons->button(2)->text(), QStringLiteral("User"));
  toggle(f->RadioGroup3Buttons->button(0));
  EXPECT_EQ(f->RadioGroup1Buttons->button(2)->text(), QStringLiteral("Пользователя"));

  // Toggled on and then off, since the handling has to run in both directions. The flag on the
  // main window is what proves it.
  toggle(f->CheckBox2);
  EXPECT_TRUE(f->alwaysOnTop());
  EXPECT_TRUE(main->windowFlags() & Qt::WindowStaysOnTopHint);
  toggle(f->CheckBox2);
  EXPECT_FALSE(main->windowFlags() & Qt::WindowStaysOnTopHint);
}

// Letters typed over a selected number leave text that is no number.
TEST_F(OptionsDialog, LettersTypedOverASelectedNumberReadAsZero) {
  // Both groups go to their user items so that all four number fields are enabled and can take the
  // focus. The size comes first because it decides what the position group allows.
  clickSize(2);
  clickPosition(2);
  f->show();
  f->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(f));
  // The first three rows replace a selected number. "abc" over 55 and "x" over -12 leave no digits
  // and read as 0, while "7" over 55 reads as 7. In the last row nothing is selected, so "q"
  // behind 55 is refused and 55 stays. Each row uses another field, so the final Save can check
  // all four results together.
  struct Case {
    const char* what;
    NumberField* field;
    int before;
    bool selectAll;
    const char* typed;
    int after;
  } cases[] = {
      {"letters over the whole number", f->SpinEdit1, 55, true, "abc", 0},
      {"a letter over the whole number", f->SpinEdit4, -12, true, "x", 0},
      {"digits over the whole number", f->SpinEdit2, 55, true, "7", 7},
      {"a letter beside the number is refused", f->SpinEdit3, 55, false, "q", 55},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.field->setValue(c.before);
    QLineEdit* edit = c.field->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    c.field->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return c.field->hasFocus(); }, 5000));
    if (c.selectAll) {
      edit->selectAll();
    } else {
      // Focus that arrives by Tab selects the whole text of a spin box. That selection is dropped
      // and the cursor put at the end; otherwise the letter would replace the number instead of
      // standing beside it.
      edit->deselect();
      edit->end(false);
    }
    // Keys go to the field, which hands them to its line edit.
    QTest::keyClicks(c.field, QString::fromLatin1(c.typed));
    EXPECT_EQ(c.field->number(), c.after) << "the field shows " << edit->text().toStdString();
    QTest::keyClick(f, Qt::Key_Tab);  // the user moves on
    // Checked a second time because a spin box reads its text again when it loses the focus, which
    // could bring the old number back.
    EXPECT_EQ(c.field->number(), c.after) << "the field shows " << edit->text().toStdString();
  }
  // The save also shows that -12 is really gone from the y field: a negative value there would
  // stop it with a range error.
  f->Button1->click();
  SettingsRecord stored;
  stored.overwrite(settingsFile());
  EXPECT_EQ(stored.userWidth(), 0);
  EXPECT_EQ(stored.userHeight(), 7);
  EXPECT_EQ(stored.userX(), 55);
  EXPECT_EQ(stored.userY(), 0);
}

TEST_F(OptionsDialog, FiveDigitNumbersFitInTheNumberFields) {
  f->show();
  // The casts give the list one common type. One size field and one position field are tried.
  for (QSpinBox* field : {static_cast<QSpinBox*>(f->SpinEdit1), static_cast<QSpinBox*>(f->SpinEdit4)}) {
    // The widest number that Save accepts.
    field->setValue(65535);
    QLineEdit* edit = field->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(field->size(), QSize(50, 22));
    // The line edit keeps two pixels each side and room for the cursor.
    const int text = edit->fontMetrics().horizontalAdvance(QStringLiteral("65535"));
    EXPECT_GE(edit->contentsRect().width() - 2 * 2 - 1, text) << "the field shows only part of 65535";
  }
}

// Enter in a field runs nothing, and only a focused button answers it;
// Escape and the close box act as the Close button, undo included.
TEST_F(OptionsDialog, KeysAndTheCloseBox) {
  f->show();
  f->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(f));
  const QByteArray before = settingsFile();
  clickSize(2);
  f->SpinEdit1->setFocus(Qt::TabFocusReason);
  f->SpinEdit1->setValue(640);
  QTest::keyClick(f->SpinEdit1->findChild<QLineEdit*>(), Qt::Key_Return);
  // Qt reports the Enter key of the keypad as a key of its own, so it is tried as well as Return.
  QTest::keyClick(f->SpinEdit1->findChild<QLineEdit*>(), Qt::Key_Enter, Qt::KeypadModifier);
  f->DirectoryEdit1->setFocus(Qt::TabFocusReason);
  QTest::keyClick(f->DirectoryEdit1, Qt::Key_Return);
  EXPECT_TRUE(f->isVisible());
  EXPECT_EQ(settingsFile(), before) << "Enter in a field saved";
  // In a QDialog a default button answers Enter pressed in another field, so Save must not be one.
  EXPECT_FALSE(f->Button1->isDefault());

  // Escape from a number field and the close box: each undoes like Close.
  const std::vector<std::pair<const char*, std::function<void()>>> ways = {
      {"Escape", [this] { QTest::keyClick(f->SpinEdit1->findChild<QLineEdit*>(), Qt::Key_Escape); }},
      {"close box", [this] { f->close(); }},
  };
  for (const auto& [what, leave] : ways) {
    SCOPED_TRACE(what);
    f->show();
    // Turns the option on in each round. The second round starts from off only because the first
    // way of leaving undid its click; otherwise this would switch it off and prove nothing.
    f->CheckBox1->click();
    f->SpinEdit1->setFocus(Qt::TabFocusReason);
    leave();
    EXPECT_FALSE(f->isVisible());
    EXPECT_FALSE(f->minimizeToTray()) << "the change was not undone";
    // The User size clicked before the loop was not saved either, so the first way out has to
    // bring back Standard.
    EXPECT_EQ(f->screenSizeChoice(), 0);
  }
  EXPECT_EQ(settingsFile(), before);

  // Enter on the focused Save button saves.
  f->show();
  f->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(f));
  f->CheckBox1->click();
  f->Button1->setFocus(Qt::TabFocusReason);
  // Sent to the button itself: with the focus on it, Return must work as a click does.
  QTest::keyClick(f->Button1, Qt::Key_Return);
  EXPECT_FALSE(f->isVisible());
  SettingsRecord stored;
  stored.overwrite(settingsFile());
  EXPECT_TRUE(stored.minimizeToTray());
}

TEST_F(OptionsDialog, TheOptionsButtonBringsBackAMinimisedDialog) {
  bed.form1()->SpeedButton11->click();
  ASSERT_TRUE(f->isVisible());
  f->setWindowState(Qt::WindowMinimized);
  bed.form1()->SpeedButton11->click();
  EXPECT_TRUE(f->isVisible());
  // Qt counts a minimised window as visible, so the visibility check alone would pass without the
  // dialog being restored. The window state has to be checked as well.
  EXPECT_FALSE(f->windowState() & Qt::WindowMinimized);
}

TEST_F(OptionsDialog, CloseUndoesEveryChangeSinceTheLastSave) {
  TForm2* p = bed.form2();
  bed.app->settings.setLanguageIndex(0);
  bed.app->settings.setFontName(QStringLiteral("Arial"));
  bed.app->settings.setFontSize(10);
  // The record now stands for the last saved state, with language 0 and Arial 10. Close is
  // expected to return to these values.
  f->ApplySettings();
  f->RadioGroup3Buttons->button(1)->click();
  // The language takes effect at once, before any Save, so Close has to change the main window
  // back too and not just the dialog.
  EXPECT_EQ(bed.form1()->SpeedButton8->toolTip(), QStringLiteral("Play"));
  f->CheckBox1->click();
  f->DirectoryEdit2->setText(QStringLiteral("/typed"));
  // Set directly on the list, past the dialog's controls. Close must still restore the font from
  // the record.
  p->ListBox1->setFont(QFont(QStringLiteral("Courier"), 20));
  f->show();
  f->Button3->click();
  EXPECT_FALSE(f->isVisible());
  EXPECT_EQ(f->languageChoice(), 0);
  EXPECT_EQ(bed.form1()->SpeedButton8->toolTip(), QStringLiteral("Воспроизведение"));
  EXPECT_FALSE(f->minimizeToTray());
  EXPECT_TRUE(f->DirectoryEdit2->text().isEmpty());
  EXPECT_EQ(p->ListBox1->font().family(), QStringLiteral("Arial"));
  EXPECT_EQ(p->ListBox1->font().pointSize(), 10);
  EXPECT_TRUE(bed.app->settings.mediaFolder().isEmpty()) << "a typed folder reaches the record only by Save";
}

TEST_F(OptionsDialog, FolderButtonsOpenTheFolderChooser) {
  // The answer is set up before the click, because the chooser opens and returns while click() is
  // running.
  bed.dialogs.expectFolder(QStringLiteral("/chosen/lists"));
  f->DirectoryEdit1Button->click();
  EXPECT_EQ(f->DirectoryEdit1->text(), QStringLiteral("/chosen/lists"));
  // No folder stands for a cancelled chooser, which must leave the earlier choice in the field.
  bed.dialogs.expectFolder(std::nullopt);  // cancelled
  f->DirectoryEdit1Button->click();
  EXPECT_EQ(f->DirectoryEdit1->text(), QStringLiteral("/chosen/lists"));
  bed.dialogs.expectFolder(QStringLiteral("/chosen/media"));
  f->DirectoryEdit2Button->click();
  EXPECT_EQ(f->DirectoryEdit2->text(), QStringLiteral("/chosen/media"));
  // So far the choice is in the text field alone; the record gets it with the Save below.
  EXPECT_TRUE(bed.app->settings.playlistFolder().isEmpty());
  f->Button1->click();
  EXPECT_EQ(bed.app->settings.playlistFolder(), QStringLiteral("/chosen/lists"));
  EXPECT_EQ(bed.app->settings.mediaFolder(), QStringLiteral("/chosen/media"));
}

TEST_F(OptionsDialog, FailedSaveKeepsTheDialogOpen) {
  // The settings folder's path is taken by a regular file.
  QFile::remove(bed.settingsFilePath());
  // The folder has to go before the next line can put a plain file in its place. From then on Save
  // can neither find the folder nor create it.
  QDir(bed.services->settingsFolder).removeRecursively();
  bed.writeFile(QStringLiteral("config"), "not a folder");
  f->show();
  bed.dialogs.expectError(QStringLiteral("Invalid filename"));
  f->Button1->click();
  EXPECT_TRUE(bed.dialogs.allShown());
  // The dialog must not close on a failed write, so the user's entries are still there for another
  // try.
  EXPECT_TRUE(f->isVisible());
}

}  // namespace
