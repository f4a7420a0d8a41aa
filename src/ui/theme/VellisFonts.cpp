#include "ui/theme/VellisFonts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>

namespace vellis {

namespace {

struct FamilyInfo {
    const char* styleFamily;
    const char* installedFamily;
    QFont::StyleHint hint;
    const char* genericFamily;
};

constexpr FamilyInfo kFamilies[] = {
    {"Newsreader", "Newsreader", QFont::Serif, "serif"},
    {"HankenGrotesk", "Hanken Grotesk", QFont::SansSerif, "sans-serif"},
    {"JetBrainsMono", "JetBrains Mono", QFont::Monospace, "monospace"},
};

const FamilyInfo* infoFor(const QString& styleFamily) {
    for (const auto& info : kFamilies)
        if (styleFamily == QLatin1String(info.styleFamily)) return &info;
    return nullptr;
}

}  // namespace

QStringList VellisFonts::fontFolders() {
    QStringList folders;
    const QString fromEnvironment = qEnvironmentVariable("VELLIS_FONT_DIR");
    if (!fromEnvironment.isEmpty()) folders << fromEnvironment;
    if (QCoreApplication::instance()) {
        const QDir appDir(QCoreApplication::applicationDirPath());
        folders << appDir.filePath("fonts");
        folders << QDir::cleanPath(appDir.filePath(QStringLiteral(VELLIS_INSTALLED_FONTS_FROM_BIN)));
        // The executable lives in build/ (the app) or build/tests/ (test programs).
        folders << QDir::cleanPath(appDir.filePath("../third_party/fonts"));
        folders << QDir::cleanPath(appDir.filePath("../../third_party/fonts"));
    }
    return folders;
}

namespace {

struct BundledFonts {
    QString folder;
    QStringList families;
};

BundledFonts& bundledFonts() {
    static BundledFonts fonts;
    return fonts;
}

}  // namespace

QStringList VellisFonts::registerBundledFonts() {
    // Registering the same files twice would only duplicate faces, so the first success sticks.
    BundledFonts& registered = bundledFonts();
    if (!registered.families.isEmpty()) return registered.families;
    for (const QString& folder : fontFolders()) {
        if (!QDir(folder).exists()) continue;
        registered.families = registerFontsIn(folder);
        if (!registered.families.isEmpty()) {
            registered.folder = folder;
            break;
        }
    }
    return registered.families;
}

QString VellisFonts::bundledFontFolder() {
    return bundledFonts().folder;
}

QStringList VellisFonts::registerFontsIn(const QString& folder) {
    QStringList families;
    const QDir dir(folder);
    const QStringList files = dir.entryList({"*.woff", "*.ttf", "*.otf"}, QDir::Files, QDir::Name);
    for (const QString& file : files) {
        const int id = QFontDatabase::addApplicationFont(dir.filePath(file));
        if (id < 0) continue;  // an unreadable file leaves the fallback in place
        for (const QString& family : QFontDatabase::applicationFontFamilies(id))
            if (!families.contains(family)) families << family;
    }
    return families;
}

QStringList VellisFonts::familiesFor(const QString& styleFamily) {
    const FamilyInfo* info = infoFor(styleFamily);
    if (!info) return {styleFamily};
    return {QString::fromLatin1(info->installedFamily), QString::fromLatin1(info->genericFamily)};
}

QFont::StyleHint VellisFonts::styleHintFor(const QString& styleFamily) {
    const FamilyInfo* info = infoFor(styleFamily);
    return info ? info->hint : QFont::AnyStyle;
}

bool VellisFonts::isAvailable(const QString& styleFamily) {
    const FamilyInfo* info = infoFor(styleFamily);
    return QFontDatabase::families().contains(info ? QString::fromLatin1(info->installedFamily)
                                                   : styleFamily);
}

double VellisFonts::logicalDpi() {
    if (auto* screen = QGuiApplication::primaryScreen()) {
        const double dpi = screen->logicalDotsPerInchY();
        if (dpi > 0) return dpi;
    }
    return 96.0;
}

}  // namespace vellis
