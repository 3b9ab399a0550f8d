// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/media/video_output_choice.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <xcb/xcb.h>

#include <sys/socket.h>
#include <unistd.h>

namespace {

// The renderers Mesa and others name when they draw on the processor.
bool isSoftwareRenderer(const QByteArray& renderer) {
  for (const char* name : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer", "SWR"})
    if (renderer.contains(name)) return true;
  return false;
}

xcb_connection_t* xConnection() {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 ? x11->connection() : nullptr;
}

bool serverHasExtension(xcb_connection_t* connection, const char* name) {
  xcb_query_extension_reply_t* reply = xcb_query_extension_reply(
      connection, xcb_query_extension(connection, uint16_t(qstrlen(name)), name), nullptr);
  const bool present = reply && reply->present;
  free(reply);
  return present;
}

// Direct rendering needs the server on this machine: a connection over the
// network is drawn by the processor, or by indirect GLX, which mpv refuses.
bool localConnection(xcb_connection_t* connection) {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  return getsockname(xcb_get_file_descriptor(connection), reinterpret_cast<sockaddr*>(&address), &length) == 0 &&
         address.ss_family == AF_UNIX;
}

bool renderNodeAvailable() {
  const QStringList nodes = QDir(QStringLiteral("/dev/dri")).entryList({QStringLiteral("renderD*")}, QDir::System);
  for (const QString& node : nodes)
    if (access(QFile::encodeName(QStringLiteral("/dev/dri/") + node).constData(), R_OK | W_OK) == 0) return true;
  return false;
}

// OpenGL can render in hardware only on a local X server that renders
// directly: NVIDIA's own driver, or a GPU this process may use with a server
// that hands out its buffers (DRI3 or DRI2). Xvfb, Xvnc and remote X have
// none of them. Ruled out so, no context is made, since Mesa's software
// renderer would stay mapped for the rest of the run.
bool hardwareOpenGlPossible() {
  xcb_connection_t* connection = xConnection();
  if (!connection || !localConnection(connection)) return false;
  if (serverHasExtension(connection, "NV-GLX")) return true;
  return renderNodeAvailable() && (serverHasExtension(connection, "DRI3") || serverHasExtension(connection, "DRI2"));
}

bool hardwareOpenGl() {
  if (!hardwareOpenGlPossible()) return false;
  QOffscreenSurface surface;
  surface.create();
  QOpenGLContext context;
  if (!context.create() || !context.makeCurrent(&surface)) return false;
  const auto* renderer = reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER));
  const bool hardware = renderer && !isSoftwareRenderer(QByteArray(renderer));
  context.doneCurrent();
  return hardware;
}

}  // namespace

QString defaultVideoOutput() {
  static const QString vo = [] {
    // Only an X11 window takes mpv's picture by window id; elsewhere mpv
    // opens its own window and probes as it likes.
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return QStringLiteral("gpu,x11");
    return hardwareOpenGl() ? QStringLiteral("gpu,x11") : QStringLiteral("x11");
  }();
  return vo;
}
