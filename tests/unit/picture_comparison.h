#pragma once

// Pictures compared with their references: the same tolerance for every
// picture test (the named states, the cashier's walkthrough).

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcessEnvironment>
#include <QString>
#include <algorithm>
#include <cstdlib>

namespace gs::test {

// A pixel differs when one of its channels moved more than this...
constexpr int kChannelTolerance = 16;
// ...and a picture differs when more than this share of its pixels did. The
// pictures are drawn from the bundled fonts alone with stepped animations, so
// the allowance is for rasteriser noise only: a recoloured label, a moved
// button or a resized panel changes far more pixels.
constexpr double kPixelShare = 1.0 / 5000;

struct Comparison {
    bool sameSize = false;
    qsizetype differing = 0;
    qsizetype allowed = 0;
    QImage difference;
};

// The difference picture: the actual picture dimmed, differing pixels in red.
inline Comparison compareImages(const QImage &actualIn, const QImage &expectedIn)
{
    Comparison c;
    const QImage actual = actualIn.convertToFormat(QImage::Format_ARGB32);
    const QImage expected = expectedIn.convertToFormat(QImage::Format_ARGB32);
    c.sameSize = actual.size() == expected.size();
    if (!c.sameSize)
        return c;
    c.allowed = qsizetype(double(actual.width()) * actual.height() * kPixelShare);
    c.difference = QImage(actual.size(), QImage::Format_ARGB32);
    for (int y = 0; y < actual.height(); ++y) {
        const auto *a = reinterpret_cast<const QRgb *>(actual.constScanLine(y));
        const auto *e = reinterpret_cast<const QRgb *>(expected.constScanLine(y));
        auto *d = reinterpret_cast<QRgb *>(c.difference.scanLine(y));
        for (int x = 0; x < actual.width(); ++x) {
            const int delta = std::max({std::abs(qRed(a[x]) - qRed(e[x])), std::abs(qGreen(a[x]) - qGreen(e[x])),
                                        std::abs(qBlue(a[x]) - qBlue(e[x])), std::abs(qAlpha(a[x]) - qAlpha(e[x]))});
            if (delta > kChannelTolerance) {
                ++c.differing;
                d[x] = qRgb(255, 0, 0);
            } else {
                const int grey = qGray(a[x]) / 4;
                d[x] = qRgb(grey, grey, grey);
            }
        }
    }
    return c;
}

// A font configuration that knows no font of the machine, so the program
// draws with the fonts it bundles alone; its path (for FONTCONFIG_FILE).
inline QString bundledFontsOnly(const QString &folder)
{
    const QString path = QDir(folder).filePath(QStringLiteral("fonts.conf"));
    QFile fonts(path);
    if (!fonts.open(QIODevice::WriteOnly))
        return {};
    fonts.write(QStringLiteral("<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n"
                               "<fontconfig><cachedir>%1</cachedir></fontconfig>\n")
                    .arg(QDir(folder).filePath(QStringLiteral("fontconfig")))
                    .toUtf8());
    return path;
}

// What the program drawing pictures runs with: no user settings (`home` is a
// folder of its own) and only the fonts it bundles, so that what it draws
// does not depend on the machine.
inline QProcessEnvironment pictureProgramEnvironment(const QString &home)
{
    auto e = QProcessEnvironment::systemEnvironment();
    const QDir folder(home);
    e.insert(QStringLiteral("HOME"), home);
    e.insert(QStringLiteral("XDG_CONFIG_HOME"), folder.filePath(QStringLiteral("config")));
    e.insert(QStringLiteral("XDG_DATA_HOME"), folder.filePath(QStringLiteral("data")));
    e.insert(QStringLiteral("XDG_CACHE_HOME"), folder.filePath(QStringLiteral("cache")));
    e.insert(QStringLiteral("XDG_RUNTIME_DIR"), home);
    e.insert(QStringLiteral("FONTCONFIG_FILE"), folder.filePath(QStringLiteral("fonts.conf")));
    e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    e.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
    e.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("1"));
    e.remove(QStringLiteral("GUEST_SCREEN_SETTINGS"));
    return e;
}

// Empty when the picture at `actualPath` matches `referencePath`; else what
// differs, with a difference picture left beside the actual one.
inline QString mismatch(const QString &actualPath, const QString &referencePath, const QString &refreshHint)
{
    const QImage expected(referencePath);
    if (expected.isNull())
        return QStringLiteral("no reference %1: %2").arg(referencePath, refreshHint);
    const QImage actual(actualPath);
    if (actual.isNull())
        return QStringLiteral("not drawn: ") + actualPath;
    const Comparison c = compareImages(actual, expected);
    if (!c.sameSize)
        return QStringLiteral("%1 is %2x%3, the reference %4x%5")
            .arg(actualPath)
            .arg(actual.width())
            .arg(actual.height())
            .arg(expected.width())
            .arg(expected.height());
    if (c.differing <= c.allowed)
        return {};
    const QString diffPath = QFileInfo(actualPath).path() + QLatin1Char('/') + QFileInfo(actualPath).completeBaseName() + QStringLiteral(".diff.png");
    c.difference.save(diffPath, "PNG");
    return QStringLiteral("%1 pixels differ from %2 (%3 allowed); see %4 and %5")
        .arg(c.differing)
        .arg(QFileInfo(referencePath).fileName())
        .arg(c.allowed)
        .arg(actualPath, diffPath);
}

} // namespace gs::test
