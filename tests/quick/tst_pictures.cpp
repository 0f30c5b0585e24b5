// Reference pictures: every named state in every preset, theme and size is
// drawn offscreen by the program itself and compared with the PNG committed
// under tests/pictures. A mismatch leaves the actual picture and a
// difference picture in the build folder for review.
//
// GS_PICTURES_REFRESH=1 (./dev render --refresh) writes the references
// instead, drawn exactly as this test draws them.
#include "picture_comparison.h"

#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>


class TstPictures : public QObject {
    Q_OBJECT

    // The pictures of named states in `folder`; the walkthrough's steps
    // ("walkthrough-…") beside them belong to its own test.
    static QStringList namedStates(const QDir &folder)
    {
        QStringList names = folder.entryList({QStringLiteral("*.png")});
        names.removeIf([](const QString &name) { return name.startsWith(QLatin1String("walkthrough-")); });
        return names;
    }

    QTemporaryDir m_home;
    QString m_actual;
    const QString m_references = QStringLiteral(GS_SOURCE_DIR "/tests/pictures");
    bool m_refresh = qEnvironmentVariableIntValue("GS_PICTURES_REFRESH") == 1;
    // Per picture, the texts it drew cut short.
    QJsonObject m_truncated;

    QProcessEnvironment env() const { return gs::test::pictureProgramEnvironment(m_home.path()); }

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
        const QString failure = gs::test::mismatch(actualPath, QDir(m_references).filePath(referenceName), QStringLiteral("run ./dev render --refresh"));
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        QVERIFY(!gs::test::bundledFontsOnly(m_home.path()).isEmpty());
        m_actual = m_refresh ? m_references : QStringLiteral(GS_PICTURES_OUT);
        if (!m_refresh)
            QDir(m_actual).removeRecursively();
        else
            for (const QString &old : namedStates(QDir(m_actual)))
                QFile::remove(QDir(m_actual).filePath(old));
        QVERIFY(QDir().mkpath(m_actual));
        draw({QStringLiteral("--gallery"), m_actual});
        QFile cut(QDir(m_actual).filePath(QStringLiteral("truncated.json")));
        QVERIFY(cut.open(QIODevice::ReadOnly));
        m_truncated = QJsonDocument::fromJson(cut.readAll()).object();
        cut.close();
        if (m_refresh) {
            QFile::remove(QDir(m_actual).filePath(QStringLiteral("index.html")));
            cut.remove();
        }
    }

    // A short text the guest must read (a name, a label, an amount) is
    // never cut to "…": where it does not fit, the layout gives way. The
    // developer tools' pages are not the guest's.
    void shortGuestTextsAreWhole()
    {
        QStringList cut;
        for (auto it = m_truncated.begin(); it != m_truncated.end(); ++it) {
            if (it.key().startsWith(QLatin1String("debug-")) || it.key().startsWith(QLatin1String("figma-")))
                continue;
            for (const QJsonValue &text : it.value().toArray())
                if (text.toString().size() < 12)
                    cut << it.key() + QLatin1String(": ") + text.toString();
        }
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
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

    // Every state is drawn over the empty order; one whose picture is the
    // empty order's drew nothing of its own (a bar gone before the picture
    // was taken), and its reference would guard nothing.
    void stateShowsMoreThanTheEmptyOrder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("base");
        static const QRegularExpression named(QStringLiteral("^(.+)-(basic|classic|modern)-(light|dark)-(\\d+x\\d+)\\.png$"));
        const QStringList drawn = QDir(m_actual).entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
        for (const QString &name : drawn) {
            const auto match = named.match(name);
            if (!match.hasMatch() || match.captured(1) == QLatin1String("order-empty"))
                continue;
            const QString base = QStringLiteral("order-empty-%1-%2-%3.png").arg(match.captured(2), match.captured(3), match.captured(4));
            if (drawn.contains(base))
                QTest::newRow(qPrintable(name)) << name << base;
        }
    }
    void stateShowsMoreThanTheEmptyOrder()
    {
        QFETCH(QString, name);
        QFETCH(QString, base);
        const QImage picture(QDir(m_actual).filePath(name));
        QVERIFY(!picture.isNull());
        QVERIFY2(picture != QImage(QDir(m_actual).filePath(base)), qPrintable(name + QStringLiteral(" shows nothing but ") + base));
    }

    // A reference nothing draws any more is a state that silently went away.
    void everyReferenceIsDrawn()
    {
        const QStringList drawn = QDir(m_actual).entryList({QStringLiteral("*.png")});
        for (const QString &reference : namedStates(QDir(m_references)))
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
