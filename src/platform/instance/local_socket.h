// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Unix-domain stream sockets on the bare system calls, for the instance
// channel. Qt's local sockets live in QtNetwork, which would have every start
// map it and the Kerberos, proxy and resolver libraries it links, for one
// listening socket. Every descriptor here is non-blocking and close-on-exec;
// the blocking calls wait with poll() up to a deadline.

#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>

namespace local_socket {
// Paths of any length: one longer than a socket address holds is reached
// through its folder's descriptor.
//
// A socket listening at path (a socket file left there is replaced), the
// file readable and writable by its owner only; -1 with errno set when it
// cannot listen.
int listenAt(const QString& path);
// The next connection waiting on listener; -1 when none waits.
int acceptNext(int listener);
// Connected to whoever listens at path; -1 when no one does or its queue is full.
int connectTo(const QString& path);
void closeSocket(int fd);

// Appends every byte waiting on fd. False once the peer has closed (or the
// connection failed); the bytes it sent before are appended all the same.
bool readAvailable(int fd, QByteArray& into);
// Sends what the socket takes at once, without SIGPIPE; false unless all of it went.
bool sendNow(int fd, const char* bytes, qsizetype size);

enum class Wait { Done, TimedOut, Closed };
// Blocking: all of bytes written / one byte read, before the deadline.
Wait writeAll(int fd, const QByteArray& bytes, const QDeadlineTimer& deadline);
Wait readByte(int fd, char& byte, const QDeadlineTimer& deadline);
}  // namespace local_socket
