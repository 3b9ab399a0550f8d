#include "playlist/entry_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "app/quorin_app.h"
#include "playlist/playlist_window.h"

TForm3::TForm3(QuorinApp& app) : QDialog(nullptr), app(app) {
  setObjectName(QStringLiteral("TForm3"));
  setModal(false);
  setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
  setGeometry(249, 142, 317, 164);

  Label1 = new QLabel(QStringLiteral("Полный путь к файлу"), this);
  Label1->setGeometry(8, 8, 250, 16);
  Edit1 = new QLineEdit(this);
  Edit1->setObjectName(QStringLiteral("Edit1"));
  Edit1->setGeometry(8, 26, 270, 21);
  SpeedButton1 = new QToolButton(this);
  SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
  SpeedButton1->setText(QStringLiteral("..."));
  SpeedButton1->setToolTip(QStringLiteral("Browse..."));
  SpeedButton1->setGeometry(284, 26, 25, 21);
  Label2 = new QLabel(QStringLiteral("Комментарии, описание"), this);
  Label2->setGeometry(8, 56, 250, 16);
  Edit2 = new QLineEdit(this);
  Edit2->setObjectName(QStringLiteral("Edit2"));
  Edit2->setGeometry(8, 74, 301, 21);
  Button1 = new QPushButton(QStringLiteral("OK"), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setGeometry(60, 120, 90, 25);
  Button2 = new QPushButton(QStringLiteral("Отказ"), this);
  Button2->setObjectName(QStringLiteral("Button2"));
  Button2->setGeometry(170, 120, 90, 25);
  setTabOrder(Edit1, Edit2);
}

TForm3::~TForm3() = default;

void TForm3::Button1Click() {}
void TForm3::Button2Click() {}
void TForm3::SpeedButton1Click() {}

void TForm2::SpeedButton4Click() {}
void TForm2::SpeedButton7Click() {}
