// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The interface texts in Russian and English: the hints of the main and
// playlist windows' controls and the options dialog's captions and items,
// one row per text in the order ApplyLanguage sets them.

#include <QString>
#include <array>

namespace language {
inline constexpr int RowCount = 44;
inline constexpr int Russian = 0;
inline constexpr int English = 1;

struct Row {
  QString russian;
  QString english;
};

const std::array<Row, RowCount>& rows();

// Messages of our own, in the interface language. A name too long for its
// field of the settings file, %1 the name.
const Row& nameNotStoredText();
}  // namespace language
