// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop/pictures.h"

#include <QApplication>
#include <QFile>
#include <QGlyphRun>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPixmapCache>
#include <QRawFont>
#include <QStyle>
#include <QStyleOption>
#include <iterator>

#include "platform/desktop/font_file.h"

namespace pictures {
namespace {

const QColor kGreen(0x1e, 0xa0, 0x3c);
const QColor kYellow(0xf0, 0xc0, 0x10);
const QColor kRed(0xd0, 0x20, 0x20);
const QColor kBlue(0x20, 0x60, 0xd0);
const QColor kDark(0x30, 0x30, 0x30);  // ink of the tray and program pictures

// All drawing happens on a 20 x 20 grid scaled to the pixmap's size.
void drawArrowRight(QPainter& p, QRectF r, const QColor& c) {
  QPolygonF tri{{r.left(), r.top()}, {r.right(), r.center().y()}, {r.left(), r.bottom()}};
  p.setBrush(c);
  p.drawPolygon(tri);
}
void drawArrowLeft(QPainter& p, QRectF r, const QColor& c) {
  QPolygonF tri{{r.right(), r.top()}, {r.left(), r.center().y()}, {r.right(), r.bottom()}};
  p.setBrush(c);
  p.drawPolygon(tri);
}

void drawPage(QPainter& p, const QColor& fill) {
  QPolygonF page{{4, 2}, {12, 2}, {16, 6}, {16, 18}, {4, 18}};
  p.setBrush(fill);
  p.drawPolygon(page);
  p.drawLine(QPointF(12, 2), QPointF(12, 6));
  p.drawLine(QPointF(12, 6), QPointF(16, 6));
}

// The font button's bold serif "A", as drawText draws it: the same glyph,
// hinting and place. The face is opened for the drawing and closed after it;
// through a QFont it would stay loaded for the whole run, a quarter of a
// megabyte for one letter that is seldom drawn again.
void drawLetterA(QPainter& p) {
  const QString family = QStringLiteral("Liberation Serif");
  const QString letter = QStringLiteral("A");
  const QRectF box(0, 0, 20, 20);
  constexpr int kPixels = 15;
  QFile file(fonts::faceFile(family, true));
  if (file.open(QIODevice::ReadOnly)) {
    const QRawFont face(file.readAll(), kPixels);
    const QList<quint32> glyphs = face.isValid() ? face.glyphIndexesForString(letter) : QList<quint32>{};
    if (glyphs.size() == 1 && glyphs[0] != 0) {
      QGlyphRun run;
      run.setRawFont(face);
      run.setGlyphIndexes(glyphs);
      run.setPositions({QPointF(0, 0)});
      // Centred as drawText centres a line: its advance across, its ascent and descent down.
      const qreal advance = face.advancesForGlyphIndexes(glyphs).value(0).x();
      const qreal height = face.ascent() + face.descent();
      p.drawGlyphRun(QPointF((box.width() - advance) / 2, (box.height() - height) / 2 + face.ascent()), run);
      return;
    }
  }
  QFont font(family);
  font.setPixelSize(kPixels);
  font.setBold(true);
  p.setFont(font);
  p.drawText(box, Qt::AlignCenter, letter);
}

// The main window's buttons; false for other pictures.
bool paintWindowButton(QPainter& p, Picture picture, const QColor& ink) {
  switch (picture) {
    case Picture::Play: drawArrowRight(p, QRectF(5, 3, 11, 14), kGreen); break;
    case Picture::Pause:
      p.setBrush(kYellow);
      p.drawRect(QRectF(5, 4, 3.5, 12));
      p.drawRect(QRectF(11.5, 4, 3.5, 12));
      break;
    case Picture::Stop: p.setBrush(kRed); p.drawRect(QRectF(5, 5, 10, 10)); break;
    case Picture::Previous:
      p.setBrush(ink);
      p.drawRect(QRectF(4, 5, 2, 10));
      drawArrowLeft(p, QRectF(7, 5, 9, 10), kBlue);
      break;
    case Picture::StepBack: drawArrowLeft(p, QRectF(4, 5, 12, 10), kBlue); break;
    case Picture::StepForward: drawArrowRight(p, QRectF(4, 5, 12, 10), kBlue); break;
    case Picture::Next:
      drawArrowRight(p, QRectF(4, 5, 9, 10), kBlue);
      p.setBrush(ink);
      p.drawRect(QRectF(14, 5, 2, 10));
      break;
    case Picture::Loop: {
      QPen pen(kBlue, 2.0);
      p.setPen(pen);
      p.setBrush(Qt::NoBrush);
      p.drawArc(QRectF(4, 4, 12, 12), 30 * 16, 150 * 16);
      p.drawArc(QRectF(4, 4, 12, 12), 210 * 16, 150 * 16);
      p.setPen(Qt::NoPen);
      p.setBrush(kBlue);
      p.drawPolygon(QPolygonF{{15.5, 3}, {17.5, 9}, {12, 8}});
      p.drawPolygon(QPolygonF{{4.5, 17}, {2.5, 11}, {8, 12}});
      break;
    }
    case Picture::Single: {
      p.setPen(QPen(kBlue, 2.4, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
      p.drawPolyline(QPolygonF{{7, 7}, {11, 3.5}, {11, 16.5}});
      p.drawLine(QPointF(7, 16.5), QPointF(15, 16.5));
      break;
    }
    case Picture::Playlist: drawPage(p, kYellow); break;
    case Picture::Options: {
      p.setPen(QPen(ink, 1.6));
      for (int i = 0; i < 3; ++i) p.drawLine(QPointF(3, 5 + i * 5), QPointF(17, 5 + i * 5));
      p.setBrush(Qt::white);
      p.setPen(QPen(ink, 1.2));
      p.drawRect(QRectF(12, 3.5, 3, 3));
      p.drawRect(QRectF(5, 8.5, 3, 3));
      p.drawRect(QRectF(10, 13.5, 3, 3));
      break;
    }
    case Picture::About: {
      p.setBrush(Qt::NoBrush);
      p.setPen(QPen(ink, 1.6));
      p.drawEllipse(QRectF(3, 3, 14, 14));
      p.setBrush(ink);
      p.drawEllipse(QRectF(9.2, 5.5, 1.6, 1.6));
      p.drawRect(QRectF(9.3, 8.5, 1.4, 6));
      break;
    }
    default: return false;
  }
  return true;
}

// The tray's icons and the program's own; false for other pictures.
bool paintIcon(QPainter& p, Picture picture) {
  switch (picture) {
    case Picture::TrayPlay:
      p.setPen(QPen(kGreen.darker(140), 1.4));
      drawArrowRight(p, QRectF(5, 3, 11, 14), kGreen.lighter(130));
      break;
    case Picture::TrayPause:
      p.setBrush(kYellow);
      p.drawRect(QRectF(4.5, 3.5, 4, 13));
      p.drawRect(QRectF(11.5, 3.5, 4, 13));
      break;
    case Picture::TrayStop:
      p.setPen(QPen(kRed.darker(150), 1.4));
      p.setBrush(kRed);
      p.drawRect(QRectF(4, 4, 12, 12));
      break;
    case Picture::TrayNext:
      drawArrowRight(p, QRectF(3, 4, 10, 12), kBlue);
      p.setBrush(kBlue);
      p.drawRect(QRectF(14, 4, 3, 12));
      break;
    case Picture::Program: {
      p.setPen(Qt::NoPen);
      QRadialGradient g(QPointF(8, 7), 12);
      g.setColorAt(0, kBlue.lighter(160));
      g.setColorAt(1, kBlue.darker(120));
      p.setBrush(g);
      p.drawEllipse(QRectF(1, 1, 18, 18));
      p.setBrush(Qt::white);
      p.drawPolygon(QPolygonF{{8, 5.5}, {15, 10}, {8, 14.5}});
      break;
    }
    default: return false;
  }
  return true;
}

// The playlist window's tool strip; false for other pictures.
bool paintToolButton(QPainter& p, Picture picture, const QColor& ink) {
  switch (picture) {
    case Picture::Load: {
      p.setBrush(kYellow);
      p.drawPolygon(QPolygonF{{2, 6}, {7, 6}, {9, 8}, {18, 8}, {18, 17}, {2, 17}});
      break;
    }
    case Picture::Save:
    case Picture::SaveAs: {
      p.setBrush(kBlue);
      p.drawRect(QRectF(3, 3, 14, 14));
      p.setBrush(Qt::white);
      p.drawRect(QRectF(6, 3, 8, 5));
      p.drawRect(QRectF(5, 11, 10, 6));
      if (picture == Picture::SaveAs) {
        p.setPen(QPen(kRed, 1.6));
        p.drawLine(QPointF(12, 19), QPointF(19, 12));
      }
      break;
    }
    case Picture::Insert:
      drawPage(p, Qt::white);
      p.setPen(QPen(kGreen, 2.2));
      p.drawLine(QPointF(10, 9), QPointF(10, 16));
      p.drawLine(QPointF(6.5, 12.5), QPointF(13.5, 12.5));
      break;
    case Picture::Edit:
      drawPage(p, Qt::white);
      p.setPen(QPen(kBlue, 2.0));
      p.drawLine(QPointF(6, 16), QPointF(14, 8));
      break;
    case Picture::Delete:
      p.setPen(QPen(kRed, 2.6));
      p.drawLine(QPointF(5, 5), QPointF(15, 15));
      p.drawLine(QPointF(15, 5), QPointF(5, 15));
      break;
    case Picture::Find:
      p.setBrush(Qt::white);
      p.setPen(QPen(ink, 1.8));
      p.drawEllipse(QRectF(3, 3, 10, 10));
      p.setPen(QPen(ink, 3.0));
      p.drawLine(QPointF(12, 12), QPointF(17, 17));
      break;
    case Picture::NewList: drawPage(p, Qt::white); break;
    case Picture::Font: drawLetterA(p); break;
    case Picture::MoveUp:
      p.setBrush(ink);
      p.drawPolygon(QPolygonF{{4, 14}, {10, 6}, {16, 14}});
      break;
    case Picture::MoveDown:
      p.setBrush(ink);
      p.drawPolygon(QPolygonF{{4, 6}, {10, 14}, {16, 6}});
      break;
    case Picture::SortPaths:
    case Picture::SortDescriptions: {
      const QColor c = picture == Picture::SortPaths ? kBlue : kGreen;
      p.setPen(QPen(c, 1.6));
      for (int i = 0; i < 4; ++i) p.drawLine(QPointF(4, 4 + i * 4), QPointF(8 + i * 2.5, 4 + i * 4));
      p.setBrush(c);
      p.drawPolygon(QPolygonF{{14, 3}, {14, 14}, {17, 14}, {15.5, 17}, {12.5, 14}});
      break;
    }
    case Picture::WinAmp: {
      p.setBrush(QColor(0xff, 0x90, 0x20));
      p.drawPolygon(QPolygonF{{3, 16}, {7, 4}, {10, 12}, {13, 4}, {17, 16}, {13, 16}, {10, 10}, {7, 16}});
      break;
    }
    default: return false;
  }
  return true;
}

// `ink` draws the lines and the dark parts: the palette's text colour for
// the window buttons, so that they read on light and dark palettes alike.
void paint(QPainter& p, Picture picture, const QColor& ink) {
  QPen outline(ink, 1.0);
  p.setPen(outline);
  if (!paintWindowButton(p, picture, ink) && !paintIcon(p, picture)) paintToolButton(p, picture, ink);
}

bool followsPalette(Picture picture) {
  switch (picture) {
    case Picture::TrayPlay:
    case Picture::TrayPause:
    case Picture::TrayStop:
    case Picture::TrayNext:
    case Picture::Program: return false;  // shown on panels and desktops of any colour
    default: return true;
  }
}

QColor inkFor(Picture picture) {
  return followsPalette(picture) ? QGuiApplication::palette().color(QPalette::WindowText) : kDark;
}

QPixmap render(Picture picture, int size, const QColor& ink) {
  QPixmap pm(size, size);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(size / 20.0, size / 20.0);
  paint(p, picture, ink);
  return pm;
}

// The sizes a picture that does not follow the palette offers (window and
// tray icons): the desktop picks among them, as among an icon file's images.
constexpr int kOfferedSizes[] = {16, 20, 24, 32, 48, 64};

// The offered size a request for `side` is drawn at: the smallest that is
// at least as big, else the biggest; a bigger one is scaled down.
int offeredSizeFor(int side) {
  for (int size : kOfferedSizes)
    if (size >= side) return size;
  return kOfferedSizes[std::size(kOfferedSizes) - 1];
}

// Paints a picture when it is drawn. Button pictures follow the palette of
// that moment, so a change of the desktop's colours reaches the buttons too;
// they are kept in the pixmap cache. Window and tray pictures come in the
// offered sizes and are painted afresh when asked for, which is seldom (a
// window's icon, a tray icon's change), so hidden tray icons hold no pixels.
class PictureEngine : public QIconEngine {
 public:
  explicit PictureEngine(Picture picture) : picture_(picture) {}
  QIconEngine* clone() const override { return new PictureEngine(picture_); }
  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    QPixmap pm = pixmap(rect.size() * ratio, mode, state);
    pm.setDevicePixelRatio(ratio);
    painter->drawPixmap(rect, pm);
  }
  QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
    if (followsPalette(picture_)) return size;
    // Drawn at an offered size and scaled down: never bigger than the biggest.
    const int side = qMin(side_(size), kOfferedSizes[std::size(kOfferedSizes) - 1]);
    return QSize(side, side);
  }
  QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
    if (followsPalette(picture_)) return {};
    QList<QSize> sizes;
    for (int size : kOfferedSizes) sizes << QSize(size, size);
    return sizes;
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override {
    const int side = side_(size);
    if (!followsPalette(picture_)) {
      QPixmap pm = render(picture_, offeredSizeFor(side), kDark);
      if (pm.width() > side) pm = pm.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
      return styled(pm, mode);
    }
    const QColor ink = inkFor(picture_);
    const QString key = QStringLiteral("quorin-picture-%1-%2-%3-%4")
                            .arg(int(picture_))
                            .arg(side)
                            .arg(int(mode))
                            .arg(ink.rgba());
    QPixmap pm;
    if (QPixmapCache::find(key, &pm)) return pm;
    pm = styled(render(picture_, side, ink), mode);
    QPixmapCache::insert(key, pm);
    return pm;
  }

 private:
  static int side_(const QSize& size) { return qMax(1, qMin(size.width(), size.height())); }
  static QPixmap styled(const QPixmap& pm, QIcon::Mode mode) {
    if (mode == QIcon::Normal || !QApplication::style()) return pm;
    QStyleOption option;
    option.palette = QGuiApplication::palette();
    return QApplication::style()->generatedIconPixmap(mode, pm, &option);
  }
  Picture picture_;
};
}  // namespace

QPixmap pixmap(Picture picture, int size) { return render(picture, size, inkFor(picture)); }

QIcon icon(Picture picture) { return QIcon(new PictureEngine(picture)); }
}  // namespace pictures
