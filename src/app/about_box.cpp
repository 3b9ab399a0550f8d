// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/about_box.h"

#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <functional>

#include "platform/desktop/pictures.h"
#include "platform/error_guard.h"
#include "platform/desktop/url_opener.h"

namespace {
// Builds the small fixed-size box with the program's picture, name, version and two clickable
// links. The constructor creates the widgets but leaves two of them empty: FormCreate fills in the
// version, and the first show paints the picture. A click on a link goes through the error report
// to a handler that reads the address back from the label's own text, so the text shown is exactly
// what is opened. The error report and the link opener are held by reference and must outlive the
// box.
const QString kWebLink = QStringLiteral(QUORIN_HOMEPAGE);
// Joined at compile time, so QUORIN_CONTACT has to be a string literal.
const QString kMailLink = QStringLiteral("mailto:" QUORIN_CONTACT);

// A label that reacts to a click of the left button.
class LinkLabel : public QLabel {
 public:
  LinkLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setTextFormat(Qt::PlainText);
    setCursor(Qt::PointingHandCursor);
    QFont underlined = font();
    underlined.setUnderline(true);
    setFont(underlined);
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, Qt::blue);
    setPalette(colours);
    setAccessibleName(text);
    // Comes after the underlined font is set, as the size follows from font and text. The box only
    // moves these labels and never sizes them.
    adjustSize();
  }
  std::function<void()> onClick;

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    // The release counts only while the pointer is still over the label, so a press can be dropped
    // by dragging away. The test of onClick matters because calling an empty std::function throws.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onClick) onClick();
    QLabel::mouseReleaseEvent(event);
  }
};
}  // namespace

TAboutBox::TAboutBox(ErrorReport& errors, UrlOpener& urls) : QDialog(nullptr), errors_(errors), urls_(urls) {
  setObjectName(QStringLiteral("TAboutBox"));
  setWindowTitle(QStringLiteral("About QUORIN"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setWindowIcon(pictures::icon(pictures::Picture::Program));
  setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
  setFixedSize(283, 188);
  move(254, 181);

  Panel1 = new QFrame(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  // An etched frame: lowered outside, raised inside.
  Panel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
  Panel1->setLineWidth(1);
  Panel1->setGeometry(0, 0, 281, 142);

  ProgramIcon = new QLabel(Panel1);
  ProgramIcon->setObjectName(QStringLiteral("ProgramIcon"));
  ProgramIcon->setGeometry(8, 8, 65, 65);
  // The picture is painted at 155 pixels and scaled down to the label's 65.
  ProgramIcon->setScaledContents(true);
  ProgramIcon->setAttribute(Qt::WA_TranslucentBackground);

  ProductName = new QLabel(QStringLiteral("Mirtel Quorin - универсальный  проигрыватель со списком"), Panel1);
  ProductName->setObjectName(QStringLiteral("ProductName"));
  ProductName->setTextFormat(Qt::PlainText);
  ProductName->setGeometry(96, 16, 172, 33);
  ProductName->setAlignment(Qt::AlignCenter);
  ProductName->setWordWrap(true);

  Version = new QLabel(Panel1);
  Version->setObjectName(QStringLiteral("Version"));
  Version->setTextFormat(Qt::PlainText);
  Version->setAlignment(Qt::AlignCenter);
  // Only the corner is fixed here; FormCreate sets the text and fits the size to it.
  Version->move(136, 56);

  auto* web = new LinkLabel(kWebLink, Panel1);
  web->setObjectName(QStringLiteral("Label4"));
  web->move(84, 96);
  web->onClick = [this] { errors_.run([this] { Label4Click(); }); };
  Label4 = web;

  auto* mail = new LinkLabel(kMailLink, Panel1);
  mail->setObjectName(QStringLiteral("Label2"));
  mail->move(69, 117);
  // On the colour of an active window's border.
  mail->setAutoFillBackground(true);
  QPalette mailColours = mail->palette();
  // The filled background is painted with the Window role, so that role is changed. A factor of
  // 170 makes the highlight colour 70 percent brighter. The palette started as the label's own, so
  // the blue text stays.
  mailColours.setColor(QPalette::Window, palette().color(QPalette::Active, QPalette::Highlight).lighter(170));
  mail->setPalette(mailColours);
  mail->onClick = [this] { errors_.run([this] { Label2Click(); }); };
  Label2 = mail;

  Button1 = new QPushButton(QStringLiteral("OK"), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  // Ends at x 281, level with the panel's right edge, and at y 187 in a box 188 high.
  Button1->setGeometry(236, 147, 45, 40);
  Button1->setDefault(true);
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
}

TAboutBox::~TAboutBox() = default;

void TAboutBox::showEvent(QShowEvent* event) {
  // Painted at the first show, not at the start: most runs never open the box.
  if (ProgramIcon->pixmap().isNull()) ProgramIcon->setPixmap(pictures::pixmap(pictures::Picture::Program, 155));
  QDialog::showEvent(event);
}

void TAboutBox::FormCreate() {
  Version->setText(QStringLiteral("Version 1.49 !"));
  Version->adjustSize();
}

// The desktop opens the link; a link it cannot open changes nothing here.
void TAboutBox::Label4Click() { urls_.open(Label4->text()); }
void TAboutBox::Label2Click() { urls_.open(Label2->text()); }
void TAboutBox::Button1Click() { accept(); }
