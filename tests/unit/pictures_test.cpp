// SPDX-License-Identifier: GPL-3.0-or-later
// The button pictures read on light and dark palettes: enough of each
// picture stands out from the window's background. (Drawn in a fixed dark
// ink, the about, font, move and options pictures had 0-16 % of their
// pixels standing out on a dark palette; a white page on a light one has 41 %.)

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <cmath>
#include <vector>

#include "platform/desktop/pictures.h"

namespace {

using pictures::Picture;

// How far apart two colours are, 0 to 441 (black to white).
double distance(QColor a, QColor b) {
  return std::hypot(a.red() - b.red(), a.green() - b.green(), a.blue() - b.blue());
}

// The share of the picture's drawn pixels, laid on the background, that
// stand out from it clearly.
double shareThatStandsOut(const QIcon& icon, QColor background) {
  QImage image(20, 20, QImage::Format_ARGB32);
  image.fill(background);
  {
    QPainter p(&image);
    icon.paint(&p, QRect(0, 0, 20, 20));
  }
  QImage alone = icon.pixmap(20, 20).toImage().convertToFormat(QImage::Format_ARGB32);
  int drawn = 0, standing = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) {
      if (qAlpha(alone.pixel(x, y)) < 128) continue;
      ++drawn;
      if (distance(image.pixelColor(x, y), background) >= 80) ++standing;
    }
  return drawn ? double(standing) / drawn : 0.0;
}

QPalette darkPalette() {
  QPalette dark;
  dark.setColor(QPalette::Window, QColor(0x2a, 0x2a, 0x2e));
  dark.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
  dark.setColor(QPalette::Button, QColor(0x33, 0x33, 0x38));
  dark.setColor(QPalette::ButtonText, QColor(0xee, 0xee, 0xee));
  dark.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x22));
  dark.setColor(QPalette::Text, QColor(0xee, 0xee, 0xee));
  return dark;
}

TEST(Pictures, ButtonPicturesReadOnLightAndDarkPalettes) {
  const QPalette saved = QApplication::palette();
  QPalette light;
  light.setColor(QPalette::Window, QColor(0xef, 0xef, 0xef));
  light.setColor(QPalette::WindowText, Qt::black);
  const std::vector<Picture> buttons = {
      Picture::Play, Picture::Pause, Picture::Stop, Picture::Previous, Picture::StepBack, Picture::StepForward,
      Picture::Next, Picture::Loop, Picture::Single, Picture::Playlist, Picture::Options, Picture::About,
      Picture::Load, Picture::Save, Picture::SaveAs, Picture::Insert, Picture::Edit, Picture::Delete,
      Picture::Find, Picture::NewList, Picture::Font, Picture::MoveUp, Picture::MoveDown, Picture::SortPaths,
      Picture::SortDescriptions, Picture::WinAmp};
  // Icons made before the palette changes, as the windows' buttons are.
  std::vector<QIcon> icons;
  for (Picture picture : buttons) icons.push_back(pictures::icon(picture));
  for (const auto& [name, palette] : {std::pair{"light", light}, std::pair{"dark", darkPalette()}}) {
    QApplication::setPalette(palette);
    for (size_t i = 0; i < buttons.size(); ++i) {
      const double share = shareThatStandsOut(icons[i], palette.color(QPalette::Window));
      EXPECT_GE(share, 0.4) << name << " palette, picture " << int(buttons[i]) << ": only " << share;
    }
  }
  QApplication::setPalette(saved);
}

// Window and tray pictures are painted when asked for, yet look as an icon
// made of the six sizes' images does, for any size a desktop asks.
TEST(Pictures, WindowAndTrayPicturesMatchAnIconOfTheirSixSizes) {
  for (Picture picture : {Picture::Program, Picture::TrayPlay, Picture::TrayPause, Picture::TrayStop,
                          Picture::TrayNext}) {
    QIcon images;
    for (int size : {16, 20, 24, 32, 48, 64}) images.addPixmap(pictures::pixmap(picture, size));
    const QIcon icon = pictures::icon(picture);
    EXPECT_EQ(icon.availableSizes(), images.availableSizes()) << int(picture);
    for (int side : {16, 22, 32, 40, 64, 128}) {
      for (QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled}) {
        const QSize size(side, side);
        EXPECT_EQ(icon.actualSize(size, mode), images.actualSize(size, mode)) << int(picture) << " at " << side;
        EXPECT_EQ(icon.pixmap(size, mode).toImage(), images.pixmap(size, mode).toImage())
            << int(picture) << " at " << side << ", mode " << int(mode);
      }
    }
  }
}

}  // namespace

namespace {
// The font picture as drawText draws its letter.
QImage letterByDrawText(int size, const QColor& ink) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(size / 20.0, size / 20.0);
  p.setPen(QPen(ink, 1.0));
  QFont font(QStringLiteral("Liberation Serif"));
  font.setPixelSize(15);
  font.setBold(true);
  p.setFont(font);
  p.drawText(QRectF(0, 0, 20, 20), Qt::AlignCenter, QStringLiteral("A"));
  return image;
}

bool serifFaceMapped() {
  QFile maps(QStringLiteral("/proc/self/maps"));
  return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("LiberationSerif");
}

TEST(Pictures, TheFontPictureIsDrawTextsLetterWithoutKeepingItsFaceOpen) {
  ASSERT_FALSE(serifFaceMapped());
  const QColor ink = QGuiApplication::palette().color(QPalette::WindowText);
  const int sizes[] = {16, 20, 24, 32, 40, 48, 64};
  std::vector<QImage> drawn;
  for (int size : sizes)
    drawn.push_back(pictures::pixmap(Picture::Font, size).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied));
  EXPECT_FALSE(serifFaceMapped());
  for (size_t i = 0; i < drawn.size(); ++i) EXPECT_EQ(drawn[i], letterByDrawText(sizes[i], ink)) << "at " << sizes[i];
}
}  // namespace
