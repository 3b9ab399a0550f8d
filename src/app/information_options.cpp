#include "app/information_options.h"

namespace information_options {

std::optional<QString> textFor(const QStringList& arguments) {
  if (arguments.isEmpty()) return std::nullopt;
  const QString& first = arguments.first();
  if (first == QLatin1String("--version"))
    return QStringLiteral("quorin (Mirtel Quorin) " QUORIN_VERSION "\n"
                          "License " QUORIN_LICENSE ": GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>\n");
  if (first == QLatin1String("--help"))
    return QStringLiteral(
        "Usage: quorin [PLAYLIST.qrl | MEDIA-FILE]\n"
        "A media player built round a playlist.\n"
        "\n"
        "  quorin             reopens the last playlist\n"
        "  quorin LIST.qrl    opens that playlist (an argument ending in \"qrl\")\n"
        "  quorin FILE        plays that file at once (any other argument of 5 or more characters)\n"
        "\n"
        "While the player runs, another start hands its arguments to it.\n"
        "\n"
        "  --help     show this help and end\n"
        "  --version  show the version and end\n");
  return std::nullopt;
}

}  // namespace information_options
