// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The order in which the sort commands put a list: ascending by the user's
// locale, case not counting, entries with equal keys in their old order.

#include <QStringList>
#include <functional>
#include <vector>

// order[k] is the index in lines of the entry that goes to position k.
std::vector<int> sortOrder(const QStringList& lines);
// The same over count lines that text(i) gives; text is called from several
// threads at once, once per line.
std::vector<int> sortOrder(int count, const std::function<QString(int)>& text);
