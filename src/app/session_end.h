// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The end of the desktop session: a termination signal or the session
// manager's logout. Neither may lose work: the settings are written as a close
// writes them, and a changed list that cannot be asked about is kept as a
// recovery copy, offered at the next start.

#include <QObject>
#include <QString>
#include <functional>

class QSessionManager;
class QSocketNotifier;
class Dialogs;
class ErrorReport;
class SettingsRecord;
class TForm2;
class TForm5;

namespace session_end {

// The work a session's end keeps and what it asks with.
struct Work {
  TForm2& playlist;
  TForm5& options;
  SettingsRecord& settings;
  Dialogs& dialogs;
  ErrorReport& errors;
  // Where a changed list is kept (empty: nowhere).
  QString recoveryFolder;
};

// The close without questions: a changed list goes to the recovery copy
// (never over its own file), then the settings are written. No box is shown,
// as no one may be there to answer it: failures go to the log, and never stop
// the rest.
void keepWork(const Work& work);

// The session manager's request to save before logout. With interaction
// allowed the close's save question is asked; Cancel there answers false (the
// logout should not go on). Otherwise the work is kept as keepWork keeps it.
bool commitData(const Work& work, bool interactionAllowed);

// At start: offers a kept copy in a question box, in the interface language,
// and removes it once answered. Yes makes it the playlist, still marked as changed.
void offerRecoveryCopy(const Work& work);

// The question's text in each interface language (0 Russian, 1 English).
QString recoveryQuestion(int language);

}  // namespace session_end

// SIGTERM, SIGHUP and SIGINT end the run through keepWork, from the event
// loop (the handlers only write to a pipe); the session manager's commit
// request goes to commitData.
class SessionEndWatch : public QObject {
  Q_OBJECT

 public:
  // endRun ends the event loop once the work is kept (may be empty).
  SessionEndWatch(session_end::Work work, std::function<void()> endRun);
  ~SessionEndWatch() override;

 private:
  void signalArrived();
  void commitDataRequested(QSessionManager& manager);

  const session_end::Work work_;
  const std::function<void()> endRun_;
  QSocketNotifier* notifier_ = nullptr;
  bool ending_ = false;
};
