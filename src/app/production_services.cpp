// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/production_services.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include <QTimer>

#include "platform/mixer/audio_mixer.h"
#include "platform/error_guard.h"
#include "platform/files/file_presence.h"
#include "platform/desktop/pictures.h"
#include "platform/instance/instance_channel.h"
#include "platform/instance/local_instance_channel.h"
#include "platform/desktop/xdg_association_store.h"
#include "platform/media/media_device_factory.h"
#include "platform/media/on_demand_library.h"
#include "platform/desktop/qt_dialogs.h"
#include "platform/desktop/qt_tray_icon.h"
#include "platform/sleeper.h"
#include "platform/desktop/url_opener.h"
#include "playlist/recovery_copy.h"

namespace {
MediaDeviceOptions mediaOptions(std::shared_ptr<VideoOutputMemory> videoOutputs) {
  MediaDeviceOptions options = mediaDeviceOptionsFromEnvironment();
  options.videoOutputs = std::move(videoOutputs);
  return options;
}
}  // namespace

struct ProductionServices::Parts {
  explicit Parts(std::unique_ptr<AudioMixer> systemMixer) : mixer(std::move(systemMixer)) {}
  QtDialogs dialogs;
  ErrorReport errors{dialogs};
  std::shared_ptr<VideoOutputMemory> videoOutputs = std::make_shared<VideoOutputMemory>();
  std::unique_ptr<SwitchingMediaDevice> media = createMediaDevice(mediaOptions(videoOutputs));
  // After the device: its end waits for a load still running, before the device goes.
  LibraryPreload mpvLoad{mpvLibrary()};
  std::unique_ptr<AudioMixer> mixer;
  LstatFilePresence files;
  ThreadSleeper sleeper;
  QtTrayIconFactory trayIcons;
  DesktopUrlOpener urls;
  LocalInstanceChannel instance{sleeper};
  XdgAssociationStore association{[] { return pictures::pixmap(pictures::Picture::Program, 128); }};
};

ProductionServices::ProductionServices(std::unique_ptr<AudioMixer> mixer)
    : parts_(std::make_unique<Parts>(std::move(mixer))) {
  services_ = std::make_unique<Services>(Services{
      parts_->dialogs, parts_->errors, *parts_->media, *parts_->mixer, parts_->files, parts_->files, parts_->sleeper,
      parts_->trayIcons, parts_->urls, &parts_->instance, &parts_->association, settingsFolderPath(),
      QCoreApplication::applicationFilePath(), recovery_copy::defaultFolder(),
      // The device the file needs gets ready while the user reaches for play;
      // only a file for libmpv loads it, on a worker thread, then prepares it.
      // Its one dlopen holds the loader's lock throughout, which the windows
      // being made would wait for: it begins once the event loop runs, with
      // the first window shown.
      [media = parts_->media.get(), &mpvLoad = parts_->mpvLoad](const QString& file) {
        if (media->kindFor(file) == SwitchingMediaDevice::Kind::General)
          QTimer::singleShot(0, QCoreApplication::instance(), [media, file, &mpvLoad] {
            mpvLoad.start([media, file] { media->prepareFor(file); });
          });
        else
          media->prepareFor(file);
      }});
}

// Defined here, where Parts is complete, as unique_ptr needs for deleting it.
ProductionServices::~ProductionServices() = default;

QString settingsFolderPath() {
  // An unset and an empty variable both fall back; a value of /tmp/c gives /tmp/c/mirtel-quorin.
  QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
  if (base.isEmpty()) base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  return base + QStringLiteral("/mirtel-quorin");
}
