/*
 * Gathers the deployment's text values in one map and answers lookups by key, in three layers:
 * environment over file over built-in default. load() reads the file and hands its bytes to
 * fromJson(), which fills the map; applyEnvironment() then writes over the same map, so it has to
 * run after loading. value() turns to the key table only when the map holds nothing or an empty
 * text. File and environment values pass the same malformed() check, and a bad one ends in a
 * SettingsError that names where it came from.
 */
#include "deployment_settings.h"

#include "json_parse_failure.h"

#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <nlohmann/json.hpp>

namespace gs {

// This table decides which keys of a file are accepted, which environment variables are looked up
// and which defaults value() gives. A setting that is added elsewhere but not here lands in
// unknownKeys() when a file holds it, and its environment variable is not read.
const QList<DeploymentSettings::Key> &DeploymentSettings::knownKeys()
{
    // A null default means that nothing is built in, so value() answers none for the key until a
    // file, the environment or set() gives it a text.
    static const QList<Key> keys = {
        {"componentKey", false, kDefaultComponentKey, "the application's component key at the POS terminal"},
        {"tokenServiceUrl", false, nullptr, "base URL of the token service (OpenID Connect)"},
        {"authRealm", false, "master", "realm of the token service"},
        {"authClientId", false, "services-cli", "client id of the password grant"},
        {"authUserName", false, nullptr, "service-account user name (defaults to the component key)"},
        {"authPassword", true, nullptr, "service-account password"},
        {"payloadServiceUrl", false, nullptr, "base URL of the pairing-payload service"},
        {"terminalsServiceUrl", false, nullptr, "base URL of the terminals service"},
        {"errorReportingDsn", true, nullptr, "DSN of the error-reporting service; empty: no error reports"},
        {"lokiUrl", false, nullptr, "base URL of the Loki log server; empty: no log push"},
        {"lokiUser", false, nullptr, "basic-authentication user of the Loki log server"},
        {"lokiPassword", true, nullptr, "basic-authentication password of the Loki log server"},
        {"lokiTenant", false, "guest-screen", "tenant sent as X-Scope-OrgID"},
        {"lokiPushSeconds", false, "300", "seconds between two log pushes (1 to 86400)"},
        {"configBackendUrl", false, nullptr, "configuration document URL of the brand's configuration back end"},
        {"configBackendSecret", true, nullptr, "Authorization value of the configuration back end (\"Api-Key KEY\")"},
        {"defaultSettingsPin", true, nullptr, "settings PIN used until the terminal sends one"},
        {"figmaAccessToken", true, nullptr, "access token of the design mock-up tool"},
        {"figmaApiUrl", false, "https://api.figma.com", "base URL of the design mock-up tool's images API"},
        {"brokerTls", false, "auto", "TLS to the broker: auto (on port 5671), on, or off"},
        {"trustedCaFile", false, nullptr, "PEM file of authorities trusted besides the system's, for the broker and every HTTPS service"},
        {"allowInsecureHttp", false, "false", "true: a service may be reached over plain http:// beyond this machine"},
    };
    return keys;
}

namespace {

constexpr int kMaxLokiPushSeconds = 24 * 60 * 60;

// A value that would leave a feature in a state nobody chose: the settings
// PIN is entered in four digit cells, so any other PIN could never be typed
// and would lock the staff out of the settings for good; a push period that
// is not a number of seconds would quietly be replaced by the default one.
// An empty value is the same as none.
std::optional<QString> malformed(const QString &key, const QString &value)
{
    if (value.isEmpty())
        return std::nullopt;
    static const QRegularExpression fourDigits(QStringLiteral("^[0-9]{4}$"));
    if (key == QLatin1String("defaultSettingsPin") && !fourDigits.match(value).hasMatch())
        return QStringLiteral("must be four digits");
    if (key == QLatin1String("lokiPushSeconds")) {
        // Six digits at most keep toInt() within the range of int. "86400" passes; "999999"
        // converts but is over the limit; "5m" does not match, counts as 0 and is refused with the
        // same message as "0".
        static const QRegularExpression digits(QStringLiteral("^[0-9]{1,6}$"));
        const bool whole = digits.match(value).hasMatch();
        const int seconds = whole ? value.toInt() : 0;
        if (seconds < 1 || seconds > kMaxLokiPushSeconds)
            return QStringLiteral("must be a whole number of seconds from 1 to %1").arg(kMaxLokiPushSeconds);
    }
    // The comparison is exact, so "On" or "TRUE" is refused here instead of being read as some
    // other mode later.
    if (key == QLatin1String("brokerTls") && value != QLatin1String("auto") && value != QLatin1String("on") && value != QLatin1String("off"))
        return QStringLiteral("must be auto, on or off");
    if (key == QLatin1String("allowInsecureHttp") && value != QLatin1String("true") && value != QLatin1String("false"))
        return QStringLiteral("must be true or false");
    return std::nullopt;
}

bool isKnownKey(const QByteArray &name)
{
    for (const DeploymentSettings::Key &k : DeploymentSettings::knownKeys()) {
        if (name == k.name)
            return true;
    }
    return false;
}

// The file's name, the key being read where it is one of ours, and the
// position: never the parser's own message, which quotes the text it read
// last, and so a password cut at its first control character.
QString notJson(const QString &origin, const QByteArray &json, const nlohmann::json::exception &e)
{
    const JsonParseFailure failure = JsonParseFailure::of(json, e);
    // An unknown member name is left out of the message, since it may be any text of the file. The
    // origin and the position still lead to the place.
    const QString key = isKnownKey(failure.member) ? QStringLiteral("key \"%1\": ").arg(QString::fromLatin1(failure.member)) : QString();
    return QStringLiteral("settings file %1: %2%3").arg(origin, key, failure.toString());
}

} // namespace

// Each capital gets an underscore before it: "lokiPushSeconds" becomes
// GUEST_SCREEN_LOKI_PUSH_SECONDS. A run of capitals would be split letter by letter ("someURL"
// gives SOME_U_R_L), which is why the keys are spelt with Url, Dsn and Ca.
QString DeploymentSettings::environmentName(const QString &key)
{
    QString out = QStringLiteral("GUEST_SCREEN_");
    for (const QChar c : key) {
        if (c.isUpper())
            out += QLatin1Char('_');
        out += c.toUpper();
    }
    return out;
}

// An empty argument or variable counts as not given, and the next place is tried. The path comes
// back without a look at the disk; load() is what reports a missing file.
QString DeploymentSettings::locate(const std::optional<QString> &commandLine)
{
    if (commandLine && !commandLine->isEmpty())
        return *commandLine;
    const QString env = qEnvironmentVariable("GUEST_SCREEN_SETTINGS");
    if (!env.isEmpty())
        return env;
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + QStringLiteral("/settings.json");
}

DeploymentSettings DeploymentSettings::load(const QString &path)
{
    QFile file(path);
    // Asked apart from open(), so that a missing file and one that may not be read give different
    // messages.
    if (!file.exists())
        throw SettingsError(QStringLiteral("settings file %1: not found").arg(path));
    if (!file.open(QIODevice::ReadOnly))
        throw SettingsError(QStringLiteral("settings file %1: cannot be read: %2").arg(path, file.errorString()));
    return fromJson(file.readAll(), path);
}

DeploymentSettings DeploymentSettings::fromJson(const QByteArray &json, const QString &origin)
{
    // The ordered variant keeps the members in the file's order, so the first bad key reported is
    // the first one in the file, and the unknown keys are listed as they were written.
    nlohmann::ordered_json doc;
    try {
        doc = nlohmann::ordered_json::parse(json.constData(), json.constData() + json.size());
    } catch (const nlohmann::json::exception &e) {
        throw SettingsError(notJson(origin, json, e));
    }
    if (!doc.is_object())
        throw SettingsError(QStringLiteral("settings file %1: must hold a JSON object").arg(origin));
    DeploymentSettings s;
    s.m_origin = origin;
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        const QString key = QString::fromStdString(it.key());
        // Tested before the name and type checks, so a member such as "_note" may hold any JSON
        // value, even a list.
        if (key.startsWith(QLatin1Char('_')))
            continue; // comments
        if (!isKnownKey(QByteArray::fromStdString(it.key()))) {
            // An unknown key does not stop the loading; it is kept for the caller to report, and
            // its value is not looked at.
            s.m_unknown << key;
            continue;
        }
        // Null is the same as leaving the key out: the environment or the default still decides.
        if (it->is_null())
            continue;
        // A bare number is refused: 300 for lokiPushSeconds must be written as "300". The message
        // names the key and not the value, which may be a secret.
        if (!it->is_string())
            throw SettingsError(QStringLiteral("settings file %1: key \"%2\": must be a text value").arg(origin, key));
        const QString value = QString::fromStdString(it->get<std::string>());
        if (const auto problem = malformed(key, value))
            throw SettingsError(QStringLiteral("settings file %1: key \"%2\": %3").arg(origin, key, *problem));
        s.m_values[key] = value;
    }
    return s;
}

void DeploymentSettings::applyEnvironment()
{
    // Walks the table and not the environment, so other variables with the same prefix, such as
    // GUEST_SCREEN_SETTINGS, are left alone.
    for (const Key &k : knownKeys()) {
        const QString key = QString::fromLatin1(k.name);
        const QByteArray env = environmentName(key).toLatin1();
        // Set but empty is different from not set: an empty GUEST_SCREEN_LOKI_TENANT replaces the
        // file's tenant with an empty text, and value() then answers the built-in "guest-screen".
        if (!qEnvironmentVariableIsSet(env.constData()))
            continue;
        const QString value = qEnvironmentVariable(env.constData());
        if (const auto problem = malformed(key, value))
            throw SettingsError(QStringLiteral("environment %1 (key \"%2\"): %3").arg(QString::fromLatin1(env), key, *problem));
        m_values[key] = value;
    }
}

std::optional<QString> DeploymentSettings::value(const QString &key) const
{
    auto it = m_values.find(key);
    if (it != m_values.end() && !it->isEmpty())
        return *it;
    // Reached for an absent and for an empty value alike, so an empty authRealm gives "master".
    for (const Key &k : knownKeys()) {
        if (key == QLatin1String(k.name) && k.defaultValue)
            return QString::fromUtf8(k.defaultValue);
    }
    return std::nullopt;
}

QString DeploymentSettings::valueOr(const QString &key, const QString &fallback) const
{
    // The fallback counts only where the key table has no default either: authRealm gives "master"
    // whatever fallback is passed.
    return value(key).value_or(fallback);
}

} // namespace gs
