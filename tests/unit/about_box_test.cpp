// SPDX-License-Identifier: GPL-3.0-or-later
// The about box: its texts, its two links and the ways to close it.

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "app/about_box.h"
#include "app/main_window.h"
#include "support/test_bed.h"

namespace {

struct AboutBed {
  AboutBed() {
    bed.writeZeroSettingsFile();
    EXPECT_TRUE(bed.create());
  }
  TAboutBox* box() const { return bed.aboutBox(); }
  // Opens the box as its button does and runs `inside` while it is open.
  // True when `inside` closed it.
  bool openAndRun(std::function<void()> inside) {
    bool ran = false, closed = false;
    QTimer::singleShot(0, box(), [&] {
      EXPECT_TRUE(box()->isVisible());
      inside();
      ran = true;
      closed = !box()->isVisible();
      // Whatever the case did, the modal show must end.
      if (!closed) box()->reject();
    });
    bed.form1()->SpeedButton3Click();
    EXPECT_TRUE(ran);
    EXPECT_FALSE(box()->isVisible());
    return closed;
  }
  TestBed bed;
};

TEST(AboutBox, ShowsTheSameTextsEveryTime) {
  AboutBed t;
  for (int round = 0; round < 2; ++round) {
    EXPECT_FALSE(t.openAndRun([&] {
      EXPECT_EQ(t.box()->windowTitle(), QStringLiteral("About QUORIN"));
      EXPECT_EQ(t.box()->ProductName->text(),
                QStringLiteral("Mirtel Quorin - универсальный  проигрыватель со списком"));
      EXPECT_EQ(t.box()->Version->text(), QStringLiteral("Version 1.49 !"));
      EXPECT_EQ(t.box()->Button1->text(), QStringLiteral("OK"));
      EXPECT_TRUE(t.box()->Label4->text().startsWith(QStringLiteral("https://")));
      EXPECT_TRUE(t.box()->Label2->text().startsWith(QStringLiteral("mailto:")));
      EXPECT_FALSE(t.box()->ProgramIcon->pixmap().isNull());
      EXPECT_EQ(t.box()->size(), QSize(283, 188));
    }));
  }
}

TEST(AboutBox, ALinkClickOpensItsTextAndTheBoxStaysOpen) {
  AboutBed t;
  EXPECT_FALSE(t.openAndRun([&] {
    QTest::mouseClick(t.box()->Label4, Qt::LeftButton);
    QTest::mouseClick(t.box()->Label2, Qt::LeftButton);
    QTest::mouseClick(t.box()->Label2, Qt::RightButton);  // not a click of the link
  }));
  EXPECT_EQ(t.bed.urls.opened, QStringList({t.box()->Label4->text(), t.box()->Label2->text()}));
}

TEST(AboutBox, OkAndTheCloseBoxBothEndTheModalShow) {
  AboutBed t;
  EXPECT_TRUE(t.openAndRun([&] { QTest::mouseClick(t.box()->Button1, Qt::LeftButton); }));
  EXPECT_TRUE(t.openAndRun([&] { t.box()->close(); }));
  EXPECT_TRUE(t.bed.urls.opened.isEmpty());
}

}  // namespace
