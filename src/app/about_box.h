// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TAboutBox: the program's name, version and two links. Shown modal.

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;
class ErrorReport;
class UrlOpener;

class TAboutBox : public QDialog {
  Q_OBJECT

 public:
  TAboutBox(ErrorReport& errors, UrlOpener& urls);
  ~TAboutBox() override;

  void FormCreate();
  void Label4Click();  // the web link
  void Label2Click();  // the e-mail link
  void Button1Click();

  QFrame* Panel1;
  QLabel* ProgramIcon;
  QLabel* ProductName;
  QLabel* Version;
  QLabel* Label4;  // web link
  QLabel* Label2;  // e-mail link
  QPushButton* Button1;  // "OK"

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  ErrorReport& errors_;
  UrlOpener& urls_;
};
