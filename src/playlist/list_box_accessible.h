// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How a list box shows itself to screen readers: a list of one item per
// entry, named with the text of the list's own column, selected with the
// shared selection and focused on the list's own caret. Qt's interface for
// list views reads every column of the model, so each list would read the
// paths and the descriptions both.

// Makes every ListBox use this interface; called by the first list box made.
void installListBoxAccessible();
