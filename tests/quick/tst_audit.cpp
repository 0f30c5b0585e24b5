// The scene audit of the whole gallery: every named state in every preset,
// theme and size (the reference sizes and the audit's own) is drawn by the
// program with --audit, and every design fault it finds must stand in the
// allow-list (tests/pictures/audit-allow.json) with the reason it is there.
// The pictures and audit.json stay in the build folder for a look.
#include "picture_comparison.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The fields an allowance may name, each a glob or a list of globs.
const QStringList kFields{QStringLiteral("state"), QStringLiteral("preset"), QStringLiteral("theme"), QStringLiteral("design"),
                          QStringLiteral("size"),  QStringLiteral("kind"),   QStringLiteral("item"),  QStringLiteral("path"),
                          QStringLiteral("text")};

// "*" any run (a "/" too), "?" one character; the rest as it stands.
QRegularExpression globPattern(const QString &glob)
{
    // For example, "order*" becomes "order.*" and matches "orderTitle", while a literal dot or
    // bracket in the glob is escaped and matches only itself.
    QString pattern;
    for (const QChar c : glob) {
        if (c == QLatin1Char('*'))
            pattern += QStringLiteral(".*");
        else if (c == QLatin1Char('?'))
            pattern += QLatin1Char('.');
        else
            pattern += QRegularExpression::escape(QString(c));
    }
    // Anchoring makes the glob cover the whole value, so "order" does not match "orderTitle". The
    // dot option lets "*" run across line breaks in an item's text.
    return QRegularExpression(QRegularExpression::anchoredPattern(pattern), QRegularExpression::DotMatchesEverythingOption);
}

// One entry of the allow-list. Its fields are joined by "and", the globs within one field by "or":
// two sizes and one kind allow that kind in either size.
struct Allowance {
    QMap<QString, QList<QRegularExpression>> fields;
    QString reason;
    // How many findings this entry covered; match() raises it and everyAllowanceStillMatches looks
    // for those left at zero.
    int matched = 0;

    bool matches(const QJsonObject &finding) const
    {
        for (auto it = fields.begin(); it != fields.end(); ++it) {
            // "design" is not read from the finding but joined from two of its fields: preset
            // "classic" and theme "dark" are matched as "classic-dark".
            const QString value = it.key() == QLatin1String("design")
                ? finding.value(QStringLiteral("preset")).toString() + QLatin1Char('-') + finding.value(QStringLiteral("theme")).toString()
                : finding.value(it.key()).toString();
            if (std::none_of(it.value().begin(), it.value().end(), [&](const QRegularExpression &p) { return p.match(value).hasMatch(); }))
                return false;
        }
        return true;
    }
};

// Gives one finding as one line for the failure summary: line breaks in the text become spaces and
// only its first 60 characters are kept.
QString describe(const QJsonObject &f)
{
    const QJsonArray r = f.value(QStringLiteral("rect")).toArray();
    // The first call fills %1 to %6 with strings, then each number takes the lowest placeholder
    // left, so the order of the calls decides where x, y, width and height land.
    return QStringLiteral("%1 %2 %3 %4  %5 \"%6\" at %7,%8 %9x%10: %11")
        .arg(f.value(QStringLiteral("state")).toString(), f.value(QStringLiteral("preset")).toString(),
             f.value(QStringLiteral("theme")).toString(), f.value(QStringLiteral("size")).toString(), f.value(QStringLiteral("path")).toString(),
             f.value(QStringLiteral("text")).toString().replace(QLatin1Char('\n'), QLatin1Char(' ')).left(60))
        .arg(r.at(0).toInt())
        .arg(r.at(1).toInt())
        .arg(r.at(2).toInt())
        .arg(r.at(3).toInt())
        .arg(f.value(QStringLiteral("detail")).toString());
}

} // namespace

// The costly work happens once in initTestCase: the program draws and audits the gallery, then the
// report and the allow-list are read and matched. The other slots only inspect the stored results,
// so each can fail for its own reason without another run.
class TstAudit : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;
    const QString m_folder = QStringLiteral(GS_AUDIT_OUT);
    const QString m_allowFile = QStringLiteral(GS_SOURCE_DIR "/tests/pictures/audit-allow.json");
    QJsonObject m_report;
    QList<Allowance> m_allowed;
    // Problems are collected while reading instead of failing there, so that allowListIsWellFormed
    // can report them all at once.
    QStringList m_malformed;
    // By kind, the findings no allowance matches.
    QMap<QString, QStringList> m_unlisted;
    // The total over all kinds, kept so that the summary need not add up the lists.
    int m_unlistedCount = 0;

    // Needs both the report and the allow-list loaded. It runs once, as a second run would double
    // the counters and the lists.
    void match()
    {
        for (const QJsonValue &value : m_report.value(QStringLiteral("findings")).toArray()) {
            const QJsonObject finding = value.toObject();
            bool allowed = false;
            // The loop does not stop at the first match: every entry that covers the finding is
            // counted, so one overlapped by a broader entry does not look unneeded.
            for (Allowance &allowance : m_allowed) {
                if (allowance.matches(finding)) {
                    ++allowance.matched;
                    allowed = true;
                }
            }
            if (!allowed) {
                m_unlisted[finding.value(QStringLiteral("kind")).toString()] << describe(finding);
                ++m_unlistedCount;
            }
        }
    }

    void readAllowList()
    {
        QFile file(m_allowFile);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(m_allowFile));
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
        QVERIFY2(document.isObject(), qPrintable(m_allowFile + QStringLiteral(": ") + error.errorString()));
        const QJsonArray entries = document.object().value(QStringLiteral("allow")).toArray();
        for (qsizetype i = 0; i < entries.size(); ++i) {
            const QJsonObject entry = entries.at(i).toObject();
            Allowance allowance;
            allowance.reason = entry.value(QStringLiteral("reason")).toString().trimmed();
            // The entry is still added below, so a missing reason shows up as that one fault and
            // not also as unlisted findings.
            if (allowance.reason.isEmpty())
                m_malformed << QStringLiteral("entry %1 gives no reason").arg(i);
            for (auto it = entry.begin(); it != entry.end(); ++it) {
                if (it.key() == QLatin1String("reason"))
                    continue;
                if (!kFields.contains(it.key())) {
                    m_malformed << QStringLiteral("entry %1 names \"%2\", which is none of %3").arg(i).arg(it.key(), kFields.join(QStringLiteral(", ")));
                    continue;
                }
                // A single glob is wrapped in a list, so "1280x800" and ["1280x800"] are read
                // alike.
                const QJsonArray globs = it.value().isArray() ? it.value().toArray() : QJsonArray{it.value()};
                for (const QJsonValue &glob : globs)
                    allowance.fields[it.key()] << globPattern(glob.toString());
            }
            m_allowed << allowance;
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        QVERIFY(!gs::test::bundledFontsOnly(m_home.path()).isEmpty());
        // Pictures left from an earlier run would be counted as drawn and upset the comparison
        // with the report.
        QDir(m_folder).removeRecursively();
        QVERIFY(QDir().mkpath(m_folder));
        QProcess p;
        p.setProcessEnvironment(gs::test::pictureProgramEnvironment(m_home.path()));
        p.start(QStringLiteral(GS_BINARY), {QStringLiteral("--settings"), QStringLiteral(GS_SOURCE_DIR "/config/demo.json"), QStringLiteral("--gallery"),
                                            m_folder, QStringLiteral("--audit")});
        // The whole gallery gets up to 15 minutes.
        QVERIFY(p.waitForFinished(900000));
        // Only the last 4000 bytes of the error output are shown, where the reason for a failed
        // exit is most likely to stand.
        QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0, p.readAllStandardError().right(4000).constData());
        QFile report(QDir(m_folder).filePath(QStringLiteral("audit.json")));
        QVERIFY(report.open(QIODevice::ReadOnly));
        m_report = QJsonDocument::fromJson(report.readAll()).object();
        readAllowList();
        match();
    }

    // Every entry says why it is there and names only fields that exist: a
    // misspelt field would otherwise match every finding.
    void allowListIsWellFormed()
    {
        QVERIFY2(m_malformed.isEmpty(), qPrintable(m_malformed.join(QLatin1Char('\n'))));
    }

    // Every picture drawn, in the audit's sizes too, was audited.
    void everyPictureIsAudited()
    {
        const QStringList drawn = QDir(m_folder).entryList({QStringLiteral("*.png")});
        // Without this, an empty folder and a report of zero pictures would agree and pass.
        QVERIFY(!drawn.isEmpty());
        QCOMPARE(m_report.value(QStringLiteral("pictures")).toInt(), drawn.size());
        // Equal counts alone would not notice that a whole size was left out, so each of the
        // audit's own sizes must appear at the end of some picture's name.
        for (const QString &size : {QStringLiteral("1920x1080"), QStringLiteral("1280x800")})
            QVERIFY2(!drawn.filter(size + QStringLiteral(".png")).isEmpty(), qPrintable(size + QStringLiteral(" was not drawn")));
    }

    void everyFindingIsAllowed()
    {
        // Counts every finding, allowed or not, so the log shows the full tally even when the test
        // passes.
        QMap<QString, int> perKind;
        for (const QJsonValue &value : m_report.value(QStringLiteral("findings")).toArray())
            ++perKind[value.toObject().value(QStringLiteral("kind")).toString()];
        QStringList counts;
        for (auto it = perKind.begin(); it != perKind.end(); ++it)
            counts << QStringLiteral("%1 %2").arg(it.value()).arg(it.key());
        qInfo("%s", qPrintable(QStringLiteral("audited %1 pictures: %2").arg(m_report.value(QStringLiteral("pictures")).toInt()).arg(counts.join(QStringLiteral(", ")))));
        if (m_unlistedCount == 0)
            return;
        QString summary = QStringLiteral("%1 findings not in %2 (pictures and audit.json in %3):\n").arg(m_unlistedCount).arg(m_allowFile, m_folder);
        constexpr int kShownPerKind = 30;
        for (auto it = m_unlisted.begin(); it != m_unlisted.end(); ++it) {
            summary += QStringLiteral("%1: %2\n").arg(it.key()).arg(it.value().size());
            // Long lists are cut for each kind separately, so one frequent kind cannot hide the
            // others: of 42 findings, 30 are printed, followed by "… and 12 more".
            for (const QString &line : it.value().mid(0, kShownPerKind))
                summary += QStringLiteral("  ") + line + QLatin1Char('\n');
            if (it.value().size() > kShownPerKind)
                summary += QStringLiteral("  … and %1 more\n").arg(it.value().size() - kShownPerKind);
        }
        QFAIL(qPrintable(summary));
    }

    // An entry that matches nothing any more is a fault fixed: it goes, so
    // that the fault cannot come back unseen.
    void everyAllowanceStillMatches()
    {
        // Relies on the counters match() filled in initTestCase. An unneeded entry is named by its
        // reason, the one text that every well-formed entry has.
        QStringList stale;
        for (const Allowance &allowance : std::as_const(m_allowed))
            if (allowance.matched == 0)
                stale << allowance.reason;
        QVERIFY2(stale.isEmpty(), qPrintable(QStringLiteral("entries of %1 no finding needs any more:\n").arg(m_allowFile) + stale.join(QLatin1Char('\n'))));
    }
};

// The pictures are drawn by the separate program, so the test itself needs no GUI application.
QTEST_GUILESS_MAIN(TstAudit)
#include "tst_audit.moc"
