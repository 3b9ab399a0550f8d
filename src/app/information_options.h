#pragma once
// "--help" and "--version": what they print instead of starting the player.

#include <QString>
#include <QStringList>
#include <optional>

namespace information_options {
// The text to print and end with, when the first argument asks for one;
// otherwise nothing, and every argument keeps its meaning.
std::optional<QString> textFor(const QStringList& arguments);
}  // namespace information_options
