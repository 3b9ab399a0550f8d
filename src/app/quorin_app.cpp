#include "app/quorin_app.h"

#include "app/about_box.h"
#include "app/main_window.h"
#include "playlist/entry_dialog.h"
#include "playlist/playlist_window.h"
#include "settings/options_dialog.h"

QuorinApp::QuorinApp(Services& appServices, QStringList startArguments)
    : services(appServices), arguments(std::move(startArguments)) {}

QuorinApp::~QuorinApp() {
  // The main window goes first: destroying it closes the medium and the mixer.
  form1_.reset();
  Form1 = nullptr;
  aboutBox_.reset();
  form2_.reset();
  form3_.reset();
  form5_.reset();
}

bool QuorinApp::createWindows() {
  form1_ = std::make_unique<TForm1>(*this);
  Form1 = form1_.get();
  creationOrder << QStringLiteral("TForm1");
  if (!Form1->FormCreate()) return false;

  form5_ = std::make_unique<TForm5>(*this);
  Form5 = form5_.get();
  creationOrder << QStringLiteral("TForm5");

  form3_ = std::make_unique<TForm3>(*this);
  Form3 = form3_.get();
  creationOrder << QStringLiteral("TForm3");

  form2_ = std::make_unique<TForm2>(*this);
  Form2 = form2_.get();
  creationOrder << QStringLiteral("TForm2");
  Form2->FormCreate();

  aboutBox_ = std::make_unique<TAboutBox>(*this);
  AboutBox = aboutBox_.get();
  creationOrder << QStringLiteral("TAboutBox");
  AboutBox->FormCreate();
  return true;
}

void QuorinApp::showMainWindow() {
  // The main window's show brings up the playlist window as well.
  Form1->show();
}
