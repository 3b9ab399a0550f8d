// SPDX-License-Identifier: GPL-3.0-or-later
// The program's start: window creation order, how the first argument starts
// the run, the main window's layout, its show and its three window buttons.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSet>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "app/about_box.h"
#include "app/main_window.h"
#include "playback/playback_controller.h"
#include "app/start_mode.h"
#include "platform/errors.h"
#include "playlist/entry_dialog.h"
#include "playlist/playlist_window.h"
#include "settings/options_dialog.h"
#include "support/test_bed.h"

namespace {

// The player's windows in the order they come into being: each one's
// construction already sends it events (its font, its children), so the
// first event a new window object receives marks its creation.
class WindowCreationWatch : public QObject {
 public:
  // A filter on the application object sees an event before its receiver does, whichever object in
  // the main thread that is, so no window has to be known beforehand. The application object must
  // already exist when a watch is made.
  WindowCreationWatch() { QCoreApplication::instance()->installEventFilter(this); }
  ~WindowCreationWatch() override { QCoreApplication::instance()->removeEventFilter(this); }

  // One entry per window object, not per class: a second TForm1 would add a second "TForm1" and
  // fail a comparison with the expected order.
  QStringList order;

 protected:
  // metaObject() is virtual, so an event that arrives while a base constructor still runs gives a
  // base class's name. Such an event matches nothing and leaves seen_ alone; the window is noted
  // at a later event, once its own class name is in force.
  bool eventFilter(QObject* watched, QEvent* event) override {
    (void)event;
    const QString name = QString::fromLatin1(watched->metaObject()->className());
    if (watched->isWidgetType() && (name.startsWith(QStringLiteral("TForm")) || name == QStringLiteral("TAboutBox")) &&
        !seen_.contains(watched)) {
      seen_.insert(watched);
      order << name;
    }
    // False passes the event on to its receiver; true would swallow it and change the start being
    // watched.
    return false;
  }

 private:
  // Held by address only and never dereferenced, so a window that has since been destroyed does no
  // harm here. A new window at the same address would not be noted again.
  QSet<const QObject*> seen_;
};

// The cases fix the order of the tests: the ending "qrl" is looked at before the length, as "qrl"
// with three characters still gives Playlist. Otherwise fewer than five characters give Normal,
// and five or more give Media.
TEST(StartMode, FirstArgumentDecidesHowTheRunStarts) {
  struct Case {
    const char* argument;
    StartMode mode;
  };
  // Length counts whole characters. The four clef signs take eight UTF-16 units, so a plain
  // QString::size() would put them at five or more and wrongly expect Media.
  const Case cases[] = {
      {"", StartMode::Normal},
      {"list.qrl", StartMode::Playlist},
      {"xqrl", StartMode::Playlist},          // no dot needed
      {"qrl", StartMode::Playlist},
      {"LIST.QRL", StartMode::Media},          // case-sensitive: a media file
      {"a.mp", StartMode::Normal},             // 4 characters: ignored
      {"abcd", StartMode::Normal},
      {"song.mp3", StartMode::Media},
      {"/music/list.qrl.mp3", StartMode::Media},
      {"абвгд", StartMode::Media},             // five characters, ten bytes
      {"𝄞𝄞𝄞𝄞", StartMode::Normal},           // four characters outside the BMP
  };
  for (const Case& c : cases)
    EXPECT_EQ(start_mode::forArgument(QString::fromUtf8(c.argument)), c.mode) << c.argument;
  EXPECT_EQ(start_mode::forArgument(QString(10000, QLatin1Char('x'))), StartMode::Media);
}

TEST(ProgramStart, CreatesTheFiveWindowsOnceInOrder) {
  TestBed bed;
  bed.writeZeroSettingsFile();
  QStringList order;
  {
    // The watch goes in before create(), or the first windows would be missed, and lives only in
    // this block, so the list has to be copied out before the block ends.
    const WindowCreationWatch watch;
    ASSERT_TRUE(bed.create());
    order = watch.order;
  }
  // Creation order does not follow the numbers in the class names: TForm5 and TForm3 come before
  // TForm2. An extra window or a second creation fails here too, since the whole list is compared.
  EXPECT_EQ(order,
            QStringList({QStringLiteral("TForm1"), QStringLiteral("TForm5"), QStringLiteral("TForm3"),
                         QStringLiteral("TForm2"), QStringLiteral("TAboutBox")}));
  EXPECT_NE(bed.form1(), nullptr);
  EXPECT_NE(bed.form2(), nullptr);
  EXPECT_NE(bed.form3(), nullptr);
  EXPECT_NE(bed.form5(), nullptr);
  EXPECT_NE(bed.aboutBox(), nullptr);
  EXPECT_EQ(bed.form1()->StartMode, StartMode::Normal);
  // The folder is held with its closing slash, so a file name can be appended directly.
  EXPECT_EQ(bed.form1()->AppDir, bed.tempPath(QStringLiteral("bin/")));
  // Nothing is visible before the event loop's first show.
  EXPECT_FALSE(bed.form1()->isVisible());
  EXPECT_FALSE(bed.form5()->isVisible());
  EXPECT_FALSE(bed.form3()->isVisible());
  EXPECT_FALSE(bed.aboutBox()->isVisible());
}

TEST(ProgramStart, PlaylistArgumentSetsStartModeAndLeavesTheRestToThePlaylistWindow) {
  TestBed bed;
  // The list file exists but is empty, so the run goes through the playlist branch with no entry
  // that could start playing.
  const QString list = bed.writeFile(QStringLiteral("list.qrl"), QByteArray());
  ASSERT_TRUE(bed.create({list}));
  // The playlist window's creation has loaded it and reset the mode.
  EXPECT_EQ(bed.form1()->StartMode, StartMode::Normal);
  EXPECT_EQ(bed.form1()->Playback.PlayState(), PlayState::Idle);
}

// Each argument gets a TestBed of its own, so a start is not affected by the one before it. The
// outer bed only supplies a path for the folder case.
TEST(ProgramStart, BadArgumentsNeverStopTheStart) {
  TestBed bed;
  const QString folder = bed.tempPath(QStringLiteral("config"));
  const QStringList arguments[] = {
      {QString()},
      {QString(10000, QLatin1Char('y'))},
      {QString::fromLocal8Bit("\xff\xfe\xc3(bad")},
      {folder},
  };
  for (const QStringList& args : arguments) {
    TestBed one;
    one.writeZeroSettingsFile();
    ASSERT_TRUE(one.create(args));
    one.app->showMainWindow();
    EXPECT_TRUE(one.form1()->isVisible());
    // Five is the same limit that start_mode::forArgument keeps. The null string has size 0 and
    // skips these checks; it only has to start and show the window.
    if (args.first().size() >= 5) {
      EXPECT_EQ(one.form1()->StartMode, StartMode::Media);
      EXPECT_EQ(one.form1()->Label1->text(), args.first());  // shown exactly as given
    }
  }
}

TEST(MainWindow, LayoutMatchesTheTransportWindow) {
  TestBed bed;
  // A media run applies no settings: the controls keep their window-definition texts.
  ASSERT_TRUE(bed.create({QStringLiteral("/nonexistent/song.mp3")}));
  TForm1* f = bed.form1();
  EXPECT_EQ(f->windowTitle(), QStringLiteral("Mirtel Quorin"));
  EXPECT_EQ(f->size(), QSize(297, 55));
  EXPECT_EQ(f->minimumSize(), f->maximumSize());  // fixed border
  EXPECT_FALSE(f->windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(f->windowFlags() & Qt::WindowMinimizeButtonHint);

  struct Button {
    QToolButton* button;
    int x;
    const char* hint;
  };
  // Listed from left to right, which is not the order of the button numbers. With a width of 22
  // the places are not all apart: SpeedButton7 covers 118 to 139 and SpeedButton5 begins at 137,
  // so they overlap by three pixels.
  const Button buttons[] = {
      {f->SpeedButton8, 0, "Воспроизведение"},
      {f->SpeedButton9, 22, "Пауза"},
      {f->SpeedButton10, 44, "СТОП"},
      {f->SpeedButton4, 71, "Предыдущее"},
      {f->SpeedButton6, 93, "Отмотать назад"},
      {f->SpeedButton7, 118, "Подмотать вперед"},
      {f->SpeedButton5, 137, "Следующее"},
      {f->SpeedButton1, 162, "\"Бесконечное\" воспроизведение по кругу"},
      {f->SpeedButton12, 186, ""},
      {f->SpeedButton2, 214, "Открыть/закрыть PLAYLIST"},
      {f->SpeedButton11, 236, "Настройки"},
      {f->SpeedButton3, 260, "О программе"},
  };
  for (const Button& b : buttons) {
    SCOPED_TRACE(b.button->objectName().toStdString());
    EXPECT_EQ(b.button->geometry(), QRect(b.x, 0, 22, 22));
    EXPECT_EQ(b.button->toolTip(), QString::fromUtf8(b.hint));
    EXPECT_FALSE(b.button->icon().isNull());
    // With no focus policy a click on a button leaves the keyboard focus where it was, and Tab
    // passes the buttons by.
    EXPECT_EQ(b.button->focusPolicy(), Qt::NoFocus);
    EXPECT_TRUE(b.button->autoRaise());
  }
  EXPECT_TRUE(f->SpeedButton1->isCheckable());
  EXPECT_TRUE(f->SpeedButton12->isCheckable());

  EXPECT_EQ(f->TrackBar1->orientation(), Qt::Horizontal);
  EXPECT_EQ(f->TrackBar1->maximum(), 1000);
  // The bar runs from -2 to 287, so it reaches three pixels into the volume bar, which begins at
  // 285.
  EXPECT_EQ(f->TrackBar1->geometry(), QRect(-2, 23, 290, 13));
  EXPECT_EQ(f->TrackBar1->focusPolicy(), Qt::NoFocus);
  EXPECT_EQ(f->TrackBar2->orientation(), Qt::Vertical);
  EXPECT_EQ(f->TrackBar2->maximum(), 65535);
  // Larger than the room it has: it would end at 300 by 62 in a window of 297 by 55, so its edges
  // are cut off at the top, right and bottom.
  EXPECT_EQ(f->TrackBar2->geometry(), QRect(285, -2, 15, 64));
  EXPECT_FALSE(f->TrackBar2->isEnabled());
  EXPECT_EQ(f->TrackBar2->toolTip(),
            QStringLiteral("Громкость - пока лишь для mp3, wma, avi, vma и wav файлов"));
  EXPECT_EQ(f->Label1->geometry(), QRect(4, 38, 275, 14));
  EXPECT_TRUE(f->Label1->text().isEmpty());
  // The mixer lists lie below the client area.
  EXPECT_GE(f->ComboBox1->y(), f->height());
  // A child below the client area is clipped but still counts as visible to Qt, so it keeps its
  // place in the focus chain, as the Tab checks below need.
  EXPECT_GE(f->ComboBox2->y(), f->height());
  // Tab goes from the volume bar to the two unseen lists.
  auto nextFocusable = [](QWidget* w) {
    // Steps on before it tests, so the starting widget is not its own answer. Widgets with a focus
    // proxy are skipped because they pass focus on: the line edit inside an editable combo box is
    // not a Tab stop of its own.
    do w = w->nextInFocusChain();
    while (w->focusPolicy() == Qt::NoFocus || w->focusProxy());
    return w;
  };
  QWidget* afterBar = nextFocusable(f->TrackBar2);
  // Either the combo box or its inner line edit may be the stop, so both are accepted.
  EXPECT_TRUE(afterBar == f->ComboBox1 || afterBar == f->ComboBox1->lineEdit());
  QWidget* afterFirst = nextFocusable(afterBar);
  EXPECT_TRUE(afterFirst == f->ComboBox2 || afterFirst == f->ComboBox2->lineEdit());
  // The interval is already set to 50 ms at creation, but the timer stands still because the file
  // of this run does not exist and nothing plays.
  EXPECT_EQ(f->Playback.Timer1()->interval(), 50);
  EXPECT_FALSE(f->Playback.Timer1()->isActive());
  EXPECT_EQ(f->RxTrayIcon3->hint(), QStringLiteral("Стоп"));
  EXPECT_EQ(f->RxTrayIcon4->hint(), QStringLiteral("Следующее"));
  EXPECT_FALSE(f->RxTrayIcon1->isActive());
}

TEST(MainWindow, ShowBringsUpThePlaylistWindowAndTheButtonTogglesIt) {
  TestBed bed;
  bed.writeZeroSettingsFile();
  ASSERT_TRUE(bed.create());
  TForm1* f = bed.form1();
  bed.app->showMainWindow();
  EXPECT_TRUE(f->isVisible());
  EXPECT_TRUE(bed.form2()->isVisible());
  // PlaylistShown has to follow the window's real visibility through each way of showing and
  // hiding it, so the two are checked in pairs.
  EXPECT_EQ(f->PlaylistShown, 1);

  QTest::mouseClick(f->SpeedButton2, Qt::LeftButton);
  EXPECT_FALSE(bed.form2()->isVisible());
  EXPECT_EQ(f->PlaylistShown, 0);
  QTest::mouseClick(f->SpeedButton2, Qt::LeftButton);
  EXPECT_TRUE(bed.form2()->isVisible());
  EXPECT_EQ(f->PlaylistShown, 1);

  // Closing the playlist window by its close box only hides it.
  bed.form2()->close();
  EXPECT_FALSE(bed.form2()->isVisible());
  EXPECT_EQ(f->PlaylistShown, 0);
  // One click must be enough here. Had the close box left PlaylistShown at 1, the state would
  // disagree with the hidden window that the button is to toggle.
  QTest::mouseClick(f->SpeedButton2, Qt::LeftButton);
  EXPECT_TRUE(bed.form2()->isVisible());
}

TEST(MainWindow, MediaRunHidesThePlaylistWindowAtEveryShow) {
  TestBed bed;
  ASSERT_TRUE(bed.create({QStringLiteral("missing song.mp3")}));
  TForm1* f = bed.form1();
  EXPECT_EQ(f->StartMode, StartMode::Media);
  EXPECT_EQ(f->Playback.PlayState(), PlayState::Idle);  // the file could not be opened: no message, nothing plays
  // The same call brings up the playlist window in a normal run; in a Media run that window stays
  // hidden and the flag reads 0.
  bed.app->showMainWindow();
  EXPECT_FALSE(bed.form2()->isVisible());
  EXPECT_EQ(f->PlaylistShown, 0);
  EXPECT_EQ(f->Label1->text(), QStringLiteral("missing song.mp3"));

  // The user shows the list and the title strip changes; a later show restores both.
  QTest::mouseClick(f->SpeedButton2, Qt::LeftButton);
  EXPECT_TRUE(bed.form2()->isVisible());
  f->Label1->clear();
  // A real hide and show, so the main window's show handling runs a second time.
  f->hide();
  f->show();
  EXPECT_FALSE(bed.form2()->isVisible());
  EXPECT_EQ(f->Label1->text(), QStringLiteral("missing song.mp3"));
}

TEST(MainWindow, OptionsDialogIsModelessAndAboutBoxModal) {
  TestBed bed;
  bed.writeZeroSettingsFile();
  ASSERT_TRUE(bed.create());
  bed.app->showMainWindow();
  QTest::mouseClick(bed.form1()->SpeedButton11, Qt::LeftButton);
  EXPECT_TRUE(bed.form5()->isVisible());
  EXPECT_FALSE(bed.form5()->isModal());
  bed.form5()->hide();

  // Starts false, so the test also fails if the timer's code never runs.
  bool wasModal = false;
  // Queued before the click because the click blocks in the box's own event loop, and only code
  // run from that loop can look at the open box. The captured local outlives it, as the click
  // returns afterwards.
  QTimer::singleShot(0, [&] {
    wasModal = bed.aboutBox()->isVisible() && bed.aboutBox()->isModal();
    // Ends the modal loop; without it the click below would not return.
    bed.aboutBox()->reject();
  });
  QTest::mouseClick(bed.form1()->SpeedButton3, Qt::LeftButton);  // returns when the box closes
  EXPECT_TRUE(wasModal);
  EXPECT_FALSE(bed.aboutBox()->isVisible());
}

TEST(MainWindow, FirstFocusGoesToTheFirstControlThatTakesIt) {
  TestBed bed;
  bed.writeZeroSettingsFile();
  ASSERT_TRUE(bed.create());
  TForm1* f = bed.form1();
  // Read rather than assumed, since the expected focus depends on it: a disabled volume bar cannot
  // take focus, and the first combo box is next.
  const bool volumeEnabled = f->TrackBar2->isEnabled();
  bed.app->showMainWindow();
  f->activateWindow();
  // focusWidget() gives null while no window of the program is active, so the check has to wait
  // for activation.
  ASSERT_TRUE(QTest::qWaitForWindowActive(f));
  EXPECT_EQ(QApplication::focusWidget(), volumeEnabled ? static_cast<QWidget*>(f->TrackBar2)
                                                       : static_cast<QWidget*>(f->ComboBox1));
}

TEST(MainWindow, ErrorInAHandlerIsShownAndTheProgramGoesOn) {
  TestBed bed;
  bed.writeZeroSettingsFile();
  ASSERT_TRUE(bed.create());
  // The expected text is announced first, because the error box comes up inside the call that
  // follows.
  bed.dialogs.expectError(QStringLiteral("List index out of bounds (3)"));
  // run() must catch the exception itself; if it got out, the test would end here.
  bed.errors.run([] { throw errors::listIndexOutOfBounds(3); });
  // Errors escaping an event handler reach the same box.
  bed.dialogs.expectError(QStringLiteral("Range check error"));
  QObject receiver;
  // slot() wraps the function for a later call. The catch must happen inside that wrapper, as an
  // exception may not travel through Qt's event loop.
  QTimer::singleShot(0, &receiver, bed.errors.slot([] { throw errors::rangeCheck(); }));
  // Delivers the zero timer now; before this line the second error has not been thrown.
  QCoreApplication::processEvents();
  EXPECT_TRUE(bed.dialogs.allShown());
}

}  // namespace
