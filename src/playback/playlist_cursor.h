// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What playback needs of the playlist: its entries, and the selection and
// carets of the two lists that show them.

#include <QString>
#include <vector>

class PlaylistCursor {
 public:
  virtual ~PlaylistCursor() = default;

  virtual int entryCount() const = 0;
  // Out of range throws the lists' index error.
  virtual QString entryPath(int i) const = 0;
  virtual QString entryDescription(int i) const = 0;
  virtual std::vector<int> selectedEntries() const = 0;  // ascending

  // Only entry i selected, the caret of both lists on it.
  virtual void selectOnlyEntry(int i) = 0;
  // Entry `to` selected as well and the caret of both lists on it, `from` no
  // longer selected; other selected entries keep their selection.
  virtual void moveSelectedStep(int from, int to) = 0;
  // The counter set from the paths list's caret, as it now reads.
  virtual QString counterFromCaret() = 0;
};

// The playlist before its window exists: no entries.
class NoPlaylist final : public PlaylistCursor {
 public:
  int entryCount() const override { return 0; }
  QString entryPath(int) const override { return {}; }
  QString entryDescription(int) const override { return {}; }
  std::vector<int> selectedEntries() const override { return {}; }
  void selectOnlyEntry(int) override {}
  void moveSelectedStep(int, int) override {}
  QString counterFromCaret() override { return {}; }
};
