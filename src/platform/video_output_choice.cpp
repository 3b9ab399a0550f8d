// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/video_output_choice.h"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>

namespace {

// The renderers Mesa and others name when they draw on the processor.
bool isSoftwareRenderer(const QByteArray& renderer) {
  for (const char* name : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer", "SWR"})
    if (renderer.contains(name)) return true;
  return false;
}

bool hardwareOpenGl() {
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
