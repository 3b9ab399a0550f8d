#pragma once
// The order in which the sort commands put a list: ascending by the user's
// locale, case not counting, entries with equal keys in their old order.

#include <QStringList>
#include <vector>

// order[k] is the index in lines of the entry that goes to position k.
std::vector<int> sortOrder(const QStringList& lines);
