// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/session_end.h"

#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

#include "app/close_settings.h"
#include "platform/desktop/dialogs.h"
#include "platform/error_guard.h"
#include "playlist/playlist_file.h"
#include "playlist/playlist_model.h"
#include "playlist/playlist_window.h"
#include "playlist/recovery_copy.h"
#include "settings/options_dialog.h"
#include "settings/settings_record.h"

namespace session_end {

// The two steps are separate, so a list that cannot be written still leaves the settings written.
// An unchanged list or an empty folder skips only the first step.
void keepWork(const Work& work) {
  TForm2* playlist = &work.playlist;
  const QString folder = work.recoveryFolder;
  if (playlist->PlaylistChanged == PlaylistChanged::Yes && !folder.isEmpty()) {
    runCloseStep(work.errors, false, [&] {
      const QByteArray bytes = playlist_file::write(playlist->Playlist->texts(PlaylistModel::PathColumn),
                                                    playlist->Playlist->texts(PlaylistModel::DescriptionColumn));
      // The list's own file name travels with the copy, so that offerRecoveryCopy can give it
      // back; it is empty for a list that has none.
      recovery_copy::write(folder, bytes, playlist->PlaylistFileName);
    });
  }
  writeCloseSettings(work.playlist, work.options, work.settings, work.errors, false);
}

bool commitData(const Work& work, bool interactionAllowed) {
  TForm2* playlist = &work.playlist;
  // An unchanged list needs no question, so it takes the quiet path even when interaction is
  // allowed; keepWork then writes just the settings.
  if (!interactionAllowed || playlist->PlaylistChanged == PlaylistChanged::No) {
    keepWork(work);
    return true;
  }
  // Starts as Cancel: if the guarded question ends without an answer, the logout is refused and
  // the changed list stays open. The settings are written below whatever the answer.
  MessageAnswer answer = MessageAnswer::Cancel;
  work.errors.run([&] { answer = playlist->AskSaveChangedList(); });
  writeCloseSettings(work.playlist, work.options, work.settings, work.errors);
  return answer != MessageAnswer::Cancel;
}

QString recoveryQuestion(int language) {
  if (language == 1)
    return QStringLiteral(
        "The playlist was changed and not saved when the last session ended. "
        "Open the copy that was kept then?");
  return QStringLiteral(
      "Список был изменён и не сохранён, когда закончился прошлый сеанс. "
      "Открыть копию, сохранённую тогда?");
}

void offerRecoveryCopy(const Work& work) {
  const QString folder = work.recoveryFolder;
  if (!recovery_copy::exists(folder)) return;
  // A copy that cannot be read gives no value: no box is shown, the answer counts as No and the
  // copy is still removed, so it is not offered at every start. Yes can therefore come only with a
  // value, which the uses of kept below rely on.
  std::optional<recovery_copy::Kept> kept = recovery_copy::read(folder);
  TForm2* playlist = &work.playlist;
  const MessageAnswer answer =
      kept ? work.dialogs.message(playlist, QStringLiteral("Mirtel Quorin"),
                                  recoveryQuestion(work.options.languageChoice()), MessageButtons::YesNo,
                                  MessageIcon::Question)
           : MessageAnswer::No;
  recovery_copy::remove(folder);
  if (answer != MessageAnswer::Yes) return;
  playlist->ShowLoadedPlaylist(kept->listFile, std::move(kept->list));
  // The copy came from a list without a file: the name is emptied and the title carries no file
  // name.
  if (kept->listFile.isEmpty()) {
    playlist->PlaylistFileName.clear();
    playlist->setWindowTitle(QStringLiteral("Quorin - PlayList"));
  }
  // Set after the load, so the list ends up marked as changed whatever the load did to the mark.
  playlist->PlaylistChanged = PlaylistChanged::Yes;
}

}  // namespace session_end

namespace {
// Read end, then write end; -1 means closed. At file scope because a signal handler receives no
// object, so just one SessionEndWatch can be alive at a time.
int signalPipe[2] = {-1, -1};

// May interrupt the program at any instruction, so it does nothing but write(), which is
// async-signal-safe; Qt calls, locks and allocation are not.
void onTerminationSignal(int signal) {
  const char byte = char(signal);
  [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
}

constexpr int kSessionSignals[] = {SIGTERM, SIGHUP, SIGINT};
}  // namespace

SessionEndWatch::SessionEndWatch(session_end::Work work, std::function<void()> endRun)
    : work_(std::move(work)), endRun_(std::move(endRun)) {
  // The pair exists before the handlers that write to it. If it cannot be made, no handler is
  // installed, the signals keep their former action and notifier_ stays null.
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) == 0) {
    notifier_ = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &SessionEndWatch::signalArrived);
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : kSessionSignals) sigaction(signal, &action, nullptr);
  }
  if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    connect(gui, &QGuiApplication::commitDataRequest, this, &SessionEndWatch::commitDataRequested,
            Qt::DirectConnection);
}

SessionEndWatch::~SessionEndWatch() {
  // A null notifier_ means the constructor installed nothing. Otherwise the default actions come
  // back before the ends are closed, so that no handler writes to a closed or reused descriptor.
  if (!notifier_) return;
  struct sigaction action = {};
  action.sa_handler = SIG_DFL;
  for (int signal : kSessionSignals) sigaction(signal, &action, nullptr);
  ::close(signalPipe[0]);
  ::close(signalPipe[1]);
  signalPipe[0] = signalPipe[1] = -1;
}

void SessionEndWatch::signalArrived() {
  char byte = 0;
  [[maybe_unused]] const ssize_t got = ::read(signalPipe[0], &byte, 1);
  // The byte is taken first, or the notifier would keep firing. SIGHUP after SIGTERM thus empties
  // the pipe but does not keep the work twice.
  if (ending_) return;
  ending_ = true;
  session_end::keepWork(work_);
  if (endRun_) endRun_();
}

void SessionEndWatch::commitDataRequested(QSessionManager& manager) {
  // Asking for interaction is what grants it: asked once.
  const bool interaction = manager.allowsInteraction();
  bool goOn = true;
  work_.errors.run([&] { goOn = session_end::commitData(work_, interaction); });
  if (interaction) manager.release();
  if (!goOn) manager.cancel();
}
