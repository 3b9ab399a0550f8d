#include "app/about_box.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

#include "app/pictures.h"
#include "app/quorin_app.h"

TAboutBox::TAboutBox(QuorinApp& app) : QDialog(nullptr), app(app) {
  setObjectName(QStringLiteral("TAboutBox"));
  setWindowTitle(QStringLiteral("About QUORIN"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setWindowIcon(pictures::icon(pictures::Picture::Program));
  setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
  setFixedSize(283, 188);
  move(254, 181);

  Panel1 = new QFrame(this);
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
  Panel1->setGeometry(0, 0, 281, 142);
  ProgramIcon = new QLabel(Panel1);
  ProgramIcon->setGeometry(8, 8, 65, 65);
  ProgramIcon->setPixmap(pictures::pixmap(pictures::Picture::Program, 65));
  ProductName = new QLabel(Panel1);
  ProductName->setGeometry(96, 16, 172, 33);
  Version = new QLabel(Panel1);
  Version->move(136, 56);
  Label4 = new QLabel(Panel1);
  Label4->move(84, 96);
  Label2 = new QLabel(Panel1);
  Label2->move(69, 117);
  Button1 = new QPushButton(QStringLiteral("OK"), this);
  Button1->setGeometry(236, 147, 45, 40);
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
}

TAboutBox::~TAboutBox() = default;

void TAboutBox::FormCreate() { Version->setText(QStringLiteral("Version 1.49 !")); }
void TAboutBox::Label4Click() {}
void TAboutBox::Label2Click() {}
void TAboutBox::Button1Click() { accept(); }
