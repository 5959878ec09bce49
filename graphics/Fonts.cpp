#include "graphics/Fonts.h"
#include "graphics/TCanvas.h"

#include <QFile>
#include <QFontDatabase>
#include <QHash>

#include <algorithm>
#include <cmath>

namespace {

// Family lookups are slow and asked for at every text; the answers only change when fonts are added.
QHash<QString, bool>& FamilyCache()
{
    static QHash<QString, bool> Cache;
    return Cache;
}

bool HasFamily(const QString& Name)
{
    auto& Cache = FamilyCache();
    auto It = Cache.constFind(Name);
    if (It != Cache.constEnd())
        return *It;
    const bool Found = QFontDatabase::hasFamily(Name);
    Cache.insert(Name, Found);
    return Found;
}

// Glyphs beyond this size only cost memory; no panel text comes near it.
constexpr int MaxPixelSize = 1000;

}  // namespace

void RegisterApplicationFonts()
{
    for (const char* Path : {"/usr/share/wine/fonts/tahoma.ttf", "/usr/share/wine/fonts/tahomabd.ttf"})
        if (QFile::exists(QString::fromLatin1(Path)))
            QFontDatabase::addApplicationFont(QString::fromLatin1(Path));
    FamilyCache().clear();
}

int TFont::PixelSize() const
{
    // Points at 96 dpi; a negative size already is a pixel height.
    const long long Pixels = FSize < 0 ? -static_cast<long long>(FSize) : std::llround(FSize * 96.0 / 72.0);
    return static_cast<int>(std::clamp<long long>(Pixels, 1, MaxPixelSize));
}

QFont TFont::ToQFont() const
{
    QFont Font(HasFamily(FName) ? FName : QStringLiteral("DejaVu Sans"));
    Font.setPixelSize(PixelSize());
    Font.setBold(FBold);
    // Crisp glyphs in exactly the font colour.
    Font.setStyleStrategy(QFont::NoAntialias);
    return Font;
}
