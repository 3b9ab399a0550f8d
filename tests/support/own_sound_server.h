// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A sound server of a test's own, of the kind the run uses
// (scripts/test-sound-server: PulseAudio, or PipeWire with pipewire-pulse),
// which the test stops, ends and starts again on the same socket as a
// user's restart does. Its sink is quorin_test.
//
//   OwnSoundServer server;
//   ASSERT_TRUE(server.start());
//   OwnSoundServer::Use use(server);  // this process's clients talk to it alone
//   server.freeze(); ... server.thaw();   // a hung server (SIGSTOP, SIGCONT)
//   server.stop(); server.start();        // a restart

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <vector>

#include <sys/types.h>

class OwnSoundServer {
 public:
  static constexpr int kServerWaitMs = 20000;

  ~OwnSoundServer();
  bool start();
  void stop();
  // Stops and continues every process of the server; freeze tells which.
  std::vector<pid_t> freeze();
  void thaw();

  QByteArray address() const;
  QString folder() const { return folder_.path(); }
  // pactl against this server; its standard output, empty when it failed.
  QString pactl(const QStringList& arguments) const;

  // Points this process's sound clients (libpulse, libmpv's outputs, pactl
  // run by the tests) at the server for as long as it lives.
  class Use {
   public:
    explicit Use(const OwnSoundServer& server);
    ~Use();
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;

   private:
    QByteArray pulse_;
    QByteArray pipewire_;
    bool hadPipewire_;
  };

 private:
  std::vector<pid_t> signalAll(int signal);

  QTemporaryDir folder_;
  QProcess script_;
  bool frozen_ = false;
};
