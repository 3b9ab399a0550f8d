// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The platform pieces the windows use. Program start wires the real ones;
// tests wire fakes.

#include <QString>
#include <functional>

class Dialogs;
class ErrorReport;
class MediaDevice;
class AudioMixer;
class FilePresence;
class Sleeper;
class TrayIconFactory;
class UrlOpener;
class InstanceChannel;
class AssociationStore;

struct Services {
  Dialogs& dialogs;
  ErrorReport& errors;
  MediaDevice& media;
  AudioMixer& mixer;
  FilePresence& files;
  // The presence test of the program's own settings file: the real file
  // system, also in runs whose media files are faked.
  FilePresence& settingsFiles;
  Sleeper& sleeper;
  TrayIconFactory& trayIcons;
  UrlOpener& urls;
  InstanceChannel* instance = nullptr;      // null: every start is a first instance
  AssociationStore* association = nullptr;  // null: no association check
  QString settingsFolder;                   // holds "Mirtel Quorin.ini"
  QString programPath;                      // full path of the program file
  // Where a changed list is kept when the session ends without a question
  // (empty: nowhere, and no copy is offered at start).
  QString recoveryFolder = {};
  // Called when playing becomes likely, with the file likely to play, so the
  // media device that file needs can get ready behind the windows (null:
  // nothing to prepare).
  std::function<void(const QString& file)> prepareMedia = nullptr;
};
