// Reference pictures: every named state in every preset, theme and size is
// drawn offscreen by the program itself and compared with the PNG committed
// under tests/pictures. A mismatch leaves the actual picture and a
// difference picture in the build folder for review.
//
// GS_PICTURES_REFRESH=1 (./dev render --refresh) writes the references
// instead, drawn exactly as this test draws them.
#include <QDir>
#include <algorithm>
#include <cstdlib>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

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
Comparison compareImages(const QImage &actualIn, const QImage &expectedIn)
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

} // namespace

class TstPictures : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;
    QString m_actual;
    const QString m_references = QStringLiteral(GS_SOURCE_DIR "/tests/pictures");
    bool m_refresh = qEnvironmentVariableIntValue("GS_PICTURES_REFRESH") == 1;

    // The program sees no user settings and only the fonts it bundles, so
    // what it draws does not depend on the machine.
    QProcessEnvironment env() const
    {
        auto e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("HOME"), m_home.path());
        e.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("config")));
        e.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral("data")));
        e.insert(QStringLiteral("XDG_CACHE_HOME"), m_home.filePath(QStringLiteral("cache")));
        e.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home.path());
        e.insert(QStringLiteral("FONTCONFIG_FILE"), m_home.filePath(QStringLiteral("fonts.conf")));
        e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        e.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
        e.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("1"));
        e.remove(QStringLiteral("GUEST_SCREEN_SETTINGS"));
        return e;
    }

    void draw(const QStringList &arguments)
    {
        QProcess p;
        p.setProcessEnvironment(env());
        p.start(QStringLiteral(GS_BINARY), QStringList{QStringLiteral("--settings"), QStringLiteral(GS_SOURCE_DIR "/config/demo.json")} + arguments);
        QVERIFY(p.waitForFinished(300000));
        QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0, p.readAllStandardError().right(4000).constData());
    }

    void compareWithReference(const QString &actualPath, const QString &referenceName)
    {
        const QImage expected(QDir(m_references).filePath(referenceName));
        QVERIFY2(!expected.isNull(), qPrintable(QStringLiteral("no reference %1: run ./dev render --refresh").arg(referenceName)));
        const QImage actual(actualPath);
        QVERIFY2(!actual.isNull(), qPrintable(QStringLiteral("not drawn: ") + actualPath));
        const Comparison c = compareImages(actual, expected);
        QVERIFY2(c.sameSize, qPrintable(QStringLiteral("%1 is %2x%3, the reference %4x%5")
                                            .arg(actualPath).arg(actual.width()).arg(actual.height())
                                            .arg(expected.width()).arg(expected.height())));
        if (c.differing > c.allowed) {
            const QString diffPath = QFileInfo(actualPath).path() + QLatin1Char('/') + QFileInfo(actualPath).completeBaseName()
                                     + QStringLiteral(".diff.png");
            c.difference.save(diffPath, "PNG");
            QFAIL(qPrintable(QStringLiteral("%1 pixels differ from %2 (%3 allowed); see %4 and %5")
                                 .arg(c.differing).arg(referenceName).arg(c.allowed).arg(actualPath, diffPath)));
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        QFile fonts(m_home.filePath(QStringLiteral("fonts.conf")));
        QVERIFY(fonts.open(QIODevice::WriteOnly));
        fonts.write(QStringLiteral("<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n"
                                   "<fontconfig><cachedir>%1</cachedir></fontconfig>\n")
                        .arg(m_home.filePath(QStringLiteral("fontconfig")))
                        .toUtf8());
        fonts.close();
        m_actual = m_refresh ? m_references : QStringLiteral(GS_PICTURES_OUT);
        if (!m_refresh)
            QDir(m_actual).removeRecursively();
        else
            for (const QString &old : QDir(m_actual).entryList({QStringLiteral("*.png")}))
                QFile::remove(QDir(m_actual).filePath(old));
        QVERIFY(QDir().mkpath(m_actual));
        draw({QStringLiteral("--gallery"), m_actual});
        if (m_refresh)
            QFile::remove(QDir(m_actual).filePath(QStringLiteral("index.html")));
    }

    void stateMatchesItsReference_data()
    {
        QTest::addColumn<QString>("name");
        const QStringList drawn = QDir(m_actual).entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
        QVERIFY(!drawn.isEmpty());
        for (const QString &name : drawn)
            if (!name.endsWith(QLatin1String(".diff.png")))
                QTest::newRow(qPrintable(name)) << name;
    }
    void stateMatchesItsReference()
    {
        if (m_refresh)
            QSKIP("writing the references");
        QFETCH(QString, name);
        compareWithReference(QDir(m_actual).filePath(name), name);
    }

    // A reference nothing draws any more is a state that silently went away.
    void everyReferenceIsDrawn()
    {
        const QStringList drawn = QDir(m_actual).entryList({QStringLiteral("*.png")});
        for (const QString &reference : QDir(m_references).entryList({QStringLiteral("*.png")}))
            QVERIFY2(drawn.contains(reference), qPrintable(reference + QStringLiteral(" is no longer drawn: run ./dev render --refresh")));
    }

    // A preset text the design does not know exactly is drawn as basic.
    void unknownPresetLooksLikeBasic()
    {
        if (m_refresh)
            QSKIP("writing the references");
        const QString out = QDir(m_actual).filePath(QStringLiteral("unknown-preset.png"));
        draw({QStringLiteral("--render"), QStringLiteral("--preset"), QStringLiteral("Basic"), QStringLiteral("--theme"),
              QStringLiteral("light"), QStringLiteral("--show"), QStringLiteral("confirm"), QStringLiteral("-o"), out});
        compareWithReference(out, QStringLiteral("confirm-basic-light-1024x768.png"));
    }
};

QTEST_GUILESS_MAIN(TstPictures)
#include "tst_pictures.moc"
