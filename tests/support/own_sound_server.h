#pragma once
// A sound server of the test's own, of the kind the run uses
// (scripts/test-sound-server), with a null sink named quorin_test. It can be
// stopped (SIGSTOP) and let go on, as a hung server is.

#include <QByteArray>
#include <QProcess>
#include <QTemporaryDir>

class OwnSoundServer {
 public:
  ~OwnSoundServer();
  bool start();
  void stop();
  // Every process of the server held (SIGSTOP) or let go on (SIGCONT).
  void hold(bool held);
  QByteArray address() const;

 private:
  QTemporaryDir folder_;
  QProcess script_;
};
