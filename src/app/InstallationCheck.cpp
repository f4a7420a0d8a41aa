#include "app/InstallationCheck.h"

#include "ui/theme/AppArtwork.h"
#include "ui/theme/VellisFonts.h"
#include "ui/theme/VellisType.h"

#include <QApplication>
#include <QFontInfo>
#include <QImage>
#include <QTextStream>

#include <algorithm>

namespace vellis {

namespace {

constexpr auto kOption = "--check-installation";

struct StyleFace {
    const char* styleFamily;
    const TextStyle& style;
};

}  // namespace

std::optional<int> runInstallationCheckIfAsked(const QStringList& arguments) {
    if (arguments.value(1) != QLatin1String(kOption)) return std::nullopt;
    QTextStream out(stdout);
    bool complete = true;

    // The same registration the program runs at start, so the answer is what a launch would show.
    VellisFonts::registerBundledFonts();
    const QString folder = VellisFonts::bundledFontFolder();
    out << "fonts: " << (folder.isEmpty() ? QStringLiteral("(none)") : folder) << '\n';
    const VellisType& type = VellisType::standard();
    for (const StyleFace& face : {StyleFace{"Newsreader", type.body}, StyleFace{"HankenGrotesk", type.ui},
                                  StyleFace{"JetBrainsMono", type.mono}}) {
        const QString resolved = QFontInfo(face.style.font()).family();
        const bool own = resolved == VellisFonts::familiesFor(QString::fromLatin1(face.styleFamily)).first();
        complete = complete && own;
        out << face.styleFamily << ": " << resolved << (own ? "" : " (fallback)") << '\n';
    }

    QList<int> sides;
    for (const QSize& size : QApplication::windowIcon().availableSizes()) sides << size.width();
    std::sort(sides.begin(), sides.end());
    QStringList iconSizes;
    for (const int side : sides) iconSizes << QString::number(side);
    out << "icon: " << (iconSizes.isEmpty() ? QStringLiteral("(none)") : iconSizes.join(' ')) << '\n';
    const QImage splash = AppArtwork::image(QString::fromLatin1(AppArtwork::splashImage));
    out << "splash: "
        << (splash.isNull() ? QStringLiteral("(none)")
                            : QStringLiteral("%1x%2").arg(splash.width()).arg(splash.height()))
        << '\n';
    complete = complete && !iconSizes.isEmpty() && !splash.isNull();
    return complete ? 0 : 1;
}

}  // namespace vellis
