#include "design_font.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>
#include <QMutex>
#include <QtGlobal>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace gs {

namespace {

QStringList familiesOf(const TextStyle &style)
{
    QStringList families{style.fontFamily};
    families << style.fontFamilyFallback << QString::fromLatin1(kFallbackFontFamily);
    families.removeAll(QString());
    families.removeDuplicates();
    return families;
}

int requestedWeight(const TextStyle &style)
{
    const auto wght = style.variation(QStringLiteral("wght"));
    return wght ? qBound(1, int(std::lround(*wght)), 1000) : int(QFont::Normal);
}

// The OpenType width classes, as QFont stretch factors.
constexpr int kWidthClasses[] = {50, 62, 75, 87, 100, 112, 125, 150, 200};

int widthClassOf(double wdth)
{
    int best = 100;
    double distance = std::numeric_limits<double>::max();
    for (int c : kWidthClasses) {
        if (std::abs(wdth - c) < distance) {
            distance = std::abs(wdth - c);
            best = c;
        }
    }
    return best;
}

// The width class a face's style name declares ("Condensed Bold" is 75);
// 100 when it names none.
int widthOfStyleName(const QString &styleName)
{
    QString name = styleName.toLower();
    name.remove(QLatin1Char(' ')).remove(QLatin1Char('-'));
    static const std::pair<const char *, int> words[] = {
        {"ultracondensed", 50}, {"extracondensed", 62}, {"semicondensed", 87}, {"condensed", 75}, {"narrow", 75},
        {"ultraexpanded", 200}, {"extraexpanded", 150}, {"semiexpanded", 112}, {"expanded", 125},
    };
    for (const auto &[word, width] : words)
        if (name.contains(QLatin1String(word)))
            return width;
    return 100;
}

// The family the database draws for `family`: itself, or its substitute.
QString drawnFamily(const QString &family)
{
    if (QFontDatabase::hasFamily(family))
        return family;
    for (const QString &substitute : QFont::substitutes(family))
        if (QFontDatabase::hasFamily(substitute))
            return substitute;
    return {};
}

struct Face {
    int weight;
    int width;
};

QList<Face> facesOf(const QString &family)
{
    QList<Face> faces;
    for (const QString &styleName : QFontDatabase::styles(family))
        faces.append({QFontDatabase::weight(family, styleName), widthOfStyleName(styleName)});
    return faces;
}

int pixelSizeOf(const TextStyle &style)
{
    return qMax(1, int(std::lround(style.fontSize.value_or(0))));
}

// Weight and stretch the resolved family really has faces for, asked of the
// font database (fontconfig underneath).
std::pair<int, int> lookUpWeightAndStretch(const QStringList &families, int weight, std::optional<int> wantedWidth)
{
    const QString family = resolvedFamily(families);
    if (family.isEmpty())
        return {weight, 100};
    const QList<Face> faces = facesOf(drawnFamily(family));
    int stretch = 100;
    if (wantedWidth && std::any_of(faces.begin(), faces.end(), [&](const Face &f) { return f.width == *wantedWidth; }))
        stretch = *wantedWidth;
    int best = weight;
    int distance = std::numeric_limits<int>::max();
    for (const Face &f : faces) {
        // Ties go to the lighter face: a heavier one than asked reads as a mistake sooner.
        if (f.width == stretch && (std::abs(f.weight - weight) < distance
                                   || (std::abs(f.weight - weight) == distance && f.weight < best))) {
            distance = std::abs(f.weight - weight);
            best = f.weight;
        }
    }
    return {best, stretch};
}


// The face a style is drawn with: weight, stretch and, when a family other
// than the style's draws it, that family.
struct DrawnFace {
    int weight = QFont::Normal;
    int stretch = 100;
    QString family;
};

// Every text of every screen asks for its face again on each redraw, and the
// database's answers cost fontconfig lookups: they are kept until the set of
// installed fonts changes. Painted items may ask from the render thread.
struct FaceMemo {
    QMutex mutex;
    QHash<QString, DrawnFace> answers;
    QMetaObject::Connection reset;
};

FaceMemo &faceMemo()
{
    static FaceMemo memo;
    return memo;
}

// The narrow bundled family for a style that asks for a narrow width its own
// family (the bundled fallback) has no face of.
std::optional<DrawnFace> narrowStandIn(const QStringList &families, int weight, std::optional<double> wdth, int stretch)
{
    const QString narrow = QString::fromLatin1(kNarrowFallbackFontFamily);
    if (!wdth || stretch != 100 || std::abs(*wdth - kNarrowFallbackWidth) >= std::abs(*wdth - 100))
        return std::nullopt;
    if (drawnFamily(resolvedFamily(families)).compare(QLatin1String(kFallbackFontFamily), Qt::CaseInsensitive) != 0
        || !QFontDatabase::hasFamily(narrow))
        return std::nullopt;
    DrawnFace face{weight, kNarrowFallbackWidth, narrow};
    int distance = std::numeric_limits<int>::max();
    for (const QString &styleName : QFontDatabase::styles(narrow)) {
        const int w = QFontDatabase::weight(narrow, styleName);
        if (std::abs(w - weight) < distance || (std::abs(w - weight) == distance && w < face.weight)) {
            distance = std::abs(w - weight);
            face.weight = w;
        }
    }
    return face;
}

DrawnFace drawnFace(const TextStyle &style)
{
    const int weight = requestedWeight(style);
    // Without a font database (no GUI application) nothing is drawn anyway.
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (!app)
        return {weight, 100, {}};
    const QStringList families = familiesOf(style);
    const auto wdth = style.variation(QStringLiteral("wdth"));
    std::optional<int> wantedWidth;
    if (wdth)
        wantedWidth = widthClassOf(*wdth);
    // Substitutions (a brand family drawn as a packaged one) change without
    // a signal, so they are part of the question.
    QString key = QString::number(weight) + QChar(0) + (wdth ? QString::number(*wdth) : QString());
    for (const QString &family : families)
        key += QChar(0) + family + QChar(1) + QFont::substitutes(family).join(QChar(1));
    FaceMemo &memo = faceMemo();
    {
        QMutexLocker lock(&memo.mutex);
        if (!memo.reset) {
            memo.reset = QObject::connect(app, &QGuiApplication::fontDatabaseChanged, app, [] {
                QMutexLocker lock(&faceMemo().mutex);
                faceMemo().answers.clear();
            });
        }
        if (const auto found = memo.answers.constFind(key); found != memo.answers.constEnd())
            return *found;
    }
    const auto [drawnWeight, stretch] = lookUpWeightAndStretch(families, weight, wantedWidth);
    const DrawnFace answer = narrowStandIn(families, weight, wdth, stretch).value_or(DrawnFace{drawnWeight, stretch, {}});
    QMutexLocker lock(&memo.mutex);
    memo.answers.insert(key, answer);
    return answer;
}

} // namespace

QString resolvedFamily(const QStringList &families)
{
    for (const QString &family : families)
        if (!drawnFamily(family).isEmpty())
            return family;
    return {};
}

TextStyle withWeight(TextStyle style, double weight)
{
    std::erase_if(style.fontVariations, [](const FontVariation &v) { return v.axis == QLatin1String("wght"); });
    style.fontVariations.insert(style.fontVariations.begin(), FontVariation{QStringLiteral("wght"), weight});
    return style;
}

QFont fontOf(const TextStyle &style)
{
    const DrawnFace face = drawnFace(style);
    QStringList families = familiesOf(style);
    if (!face.family.isEmpty())
        families.prepend(face.family);
    const int weight = face.weight;
    const int stretch = face.stretch;
    QFont font;
    font.setFamilies(families);
    font.setPixelSize(pixelSizeOf(style));
    font.setLetterSpacing(QFont::AbsoluteSpacing, style.letterSpacing.value_or(0));
    font.setWeight(QFont::Weight(weight));
    font.setStretch(stretch);
    return font;
}

} // namespace gs
