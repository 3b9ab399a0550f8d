// SPDX-License-Identifier: GPL-3.0-or-later
// Placing a real top-level window by the options dialog's controls.

#include <QButtonGroup>
#include <QGuiApplication>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QTest>
#include <QWidget>

#include "playback_fixture.h"
#include "settings/options_dialog.h"

namespace {

class VideoPlacementTest : public PlaybackTest {
 protected:
  void SetUp() override {
    PlaybackTest::SetUp();
    video = std::make_unique<QWidget>();
    video->setWindowTitle(kPath);
    video->setGeometry(200, 150, 320, 240);
    video->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(video.get()));
  }

  // As the user leaves the dialog, saved or not.
  void choose(int size, int position, int w = 0, int h = 0, int x = 0, int y = 0) {
    TForm5* o = bed.form5();
    o->RadioGroup1Buttons->button(size)->setChecked(true);
    o->RadioGroup2Buttons->button(position)->setChecked(true);
    o->SpinEdit1->setValue(w);
    o->SpinEdit2->setValue(h);
    o->SpinEdit3->setValue(x);
    o->SpinEdit4->setValue(y);
    ASSERT_EQ(o->screenSizeChoice(), size);
    ASSERT_EQ(o->screenPositionChoice(), position);
  }
  void place(const QString& path = kPath) {
    run([&] { f()->PlaceVideoWindow(path); });
  }
  // Where it stands: the frame's corner and the size inside the frame.
  static QRect placed(const QWidget& w) { return QRect(w.frameGeometry().topLeft(), w.size()); }
  QRect outer() const { return placed(*video); }

  static inline const QString kPath = QStringLiteral("/videos/holiday clip.avi");
  std::unique_ptr<QWidget> video;
};

TEST_F(VideoPlacementTest, SizeAndPositionPairsPlaceTheWindow) {
  // Sizes that leave odd room on the primary screen, whatever its size: the
  // centre falls on a half and goes to the even neighbour.
  const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
  ASSERT_GE(screen.width(), 800);
  ASSERT_GE(screen.height(), 500);
  const int w1 = screen.width() - 703, h1 = screen.height() - 445;  // 351.5, 222.5
  const int w2 = screen.width() - 701, h2 = screen.height() - 447;  // 350.5, 223.5
  struct Case {
    int size, position;
    int w, h, x, y;
    QRect expected;  // the frame's corner, the size inside it
  };
  const QSize own = outer().size();
  const Case cases[] = {
      {0, 0, 500, 400, 30, 40, QRect(QPoint(1, 1), own)},
      {0, 2, 500, 400, 30, 40, QRect(QPoint(30, 40), own)},
      {2, 0, 500, 400, 30, 40, QRect(1, 1, 500, 400)},
      {2, 2, 500, 400, 30, 40, QRect(30, 40, 500, 400)},
      {2, 1, w1, h1, 0, 0, QRect(352, 222, w1, h1)},
      {2, 1, w2, h2, 0, 0, QRect(350, 224, w2, h2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "size " << c.size << " position " << c.position);
    video->showNormal();
    video->setGeometry(200, 150, 320, 240);
    choose(c.size, c.position, c.w, c.h, c.x, c.y);
    place();
    EXPECT_EQ(outer(), c.expected);
    EXPECT_TRUE(video->isVisible());
  }
}

TEST_F(VideoPlacementTest, FullIgnoresThePositionAndTheNumbers) {
  choose(1, 2, 10, 10, 300, 300);
  place();
  EXPECT_TRUE(video->windowState() & Qt::WindowMaximized);
  EXPECT_TRUE(video->isVisible());

  // The device keeps its window: a later size or move brings it back first.
  choose(2, 2, 400, 300, 20, 30);
  place();
  EXPECT_FALSE(video->windowState() & Qt::WindowMaximized);
  EXPECT_EQ(outer(), QRect(20, 30, 400, 300));
  choose(1, 0);
  place();
  choose(0, 2, 0, 0, 5, 6);
  place();
  EXPECT_FALSE(video->windowState() & Qt::WindowMaximized);
  EXPECT_EQ(outer(), QRect(5, 6, 400, 300));
}

TEST_F(VideoPlacementTest, StandardWithCentreLeavesTheWindowAlone) {
  const QRect before = outer();
  bed.form5()->RadioGroup1Buttons->button(0)->setChecked(true);
  bed.form5()->RadioGroup2Buttons->button(1)->setChecked(true);
  // The options dialog may turn this pair back to left top; whatever it
  // holds now is what counts.
  place();
  if (bed.form5()->screenPositionChoice() == 1) {
    EXPECT_EQ(outer(), before);
  } else {
    EXPECT_EQ(outer().topLeft(), QPoint(1, 1));
  }
}

TEST_F(VideoPlacementTest, WindowIsFoundByThePathThenByTheFileName) {
  choose(2, 2, 300, 200, 11, 12);
  video->setWindowTitle(QStringLiteral("holiday clip.avi"));
  place();
  EXPECT_EQ(outer(), QRect(11, 12, 300, 200));

  // The full path wins over the file name.
  QWidget other;
  other.setWindowTitle(kPath);
  other.setGeometry(500, 400, 100, 100);
  choose(2, 2, 250, 150, 7, 8);
  place();
  EXPECT_EQ(placed(other), QRect(7, 8, 250, 150));
  EXPECT_TRUE(other.isVisible());
  EXPECT_EQ(outer(), QRect(11, 12, 300, 200));

  // No window of either title (audio): nothing moves, nothing is said.
  place(QStringLiteral("/music/song.mp3"));
  place(QStringLiteral("/videos/"));  // no file name: untitled windows are no match
  EXPECT_EQ(outer(), QRect(11, 12, 300, 200));
}

TEST_F(VideoPlacementTest, PathsOf255CharactersOrMoreAreNotPlaced) {
  choose(2, 2, 300, 200, 11, 12);
  for (int length : {254, 255, 300}) {
    const QString path = QStringLiteral("/v/") + QString(length - 7, QLatin1Char('x')) + QStringLiteral(".avi");
    ASSERT_EQ(path.size(), length);
    video->setWindowTitle(path);
    video->setGeometry(200, 150, 320, 240);
    const QRect before = outer();
    place(path);
    EXPECT_EQ(outer(), length < 255 ? QRect(11, 12, 300, 200) : before) << length;
  }
  // Characters, not bytes or UTF-16 units: 254 characters outside the BMP are placed.
  QString wide = QStringLiteral("/");
  while (wide.toUcs4().size() < 254) wide += QString::fromUtf8("𝄞");
  video->setWindowTitle(wide);
  video->setGeometry(200, 150, 320, 240);
  place(wide);
  EXPECT_EQ(outer().topLeft(), QPoint(11, 12));
}

TEST_F(VideoPlacementTest, EachStartPlacesByTheChoicesAsTheyStandThen) {
  fillPlaylist(bed.form2(), {{kPath, QStringLiteral("holiday")}, {QStringLiteral("/music/song.mp3"), QStringLiteral("song")}});
  choose(2, 0, 333, 222);
  playEntry(0);
  EXPECT_EQ(outer(), QRect(1, 1, 333, 222));

  // Changed in the dialog, not saved: the next start uses it.
  choose(0, 2, 0, 0, 44, 55);
  playEntry(0);
  EXPECT_EQ(outer(), QRect(44, 55, 333, 222));

  playEntry(1);  // audio: the video window stays where it is
  EXPECT_EQ(outer(), QRect(44, 55, 333, 222));
}

}  // namespace
