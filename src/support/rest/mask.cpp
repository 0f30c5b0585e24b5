#include "mask.h"

#include "input_limits.h"

#include <QRegularExpression>

namespace gs {

bool isSecretMember(const std::string &name)
{
    // "_password" covers brand settings such as "click_house_password".
    // "settings_pin" opens the staff settings of the terminal configuration.
    return name == "password" || name.ends_with("_password") || name == "access_token" || name == "refresh_token"
        || name == "id_token" || name == "client_secret" || name == "settings_pin";
}

Json maskJson(const Json &value)
{
    if (value.is_object()) {
        Json out = Json::object();
        for (auto it = value.begin(); it != value.end(); ++it)
            out[it.key()] = isSecretMember(it.key()) && !it.value().is_null() ? Json(kMask) : maskJson(it.value());
        return out;
    }
    if (value.is_array()) {
        Json out = Json::array();
        for (const auto &v : value)
            out.push_back(maskJson(v));
        return out;
    }
    return value;
}

QString maskBodyText(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    // Too deep to walk is masked as free text below.
    Json parsed = parseBoundedJson(utf8);
    if (!parsed.is_discarded() && (parsed.is_object() || parsed.is_array()))
        return QString::fromStdString(maskJson(parsed).dump());
    // Free text (error messages, bodies quoted in them, a cut-off JSON text):
    // mask what looks like a credential member of JSON, quoted or a bare
    // scalar, or a credential field of a form.
    static const QRegularExpression jsonMember(
        QStringLiteral(R"re(("(?:\w*_password|password|access_token|refresh_token|id_token|client_secret|settings_pin)"\s*:\s*)(?:"(?:[^"\\]|\\.)*"?|[-+\w.]+))re"));
    static const QRegularExpression form(
        QStringLiteral(R"re((^|[&?\s])(password|access_token|refresh_token|id_token|client_secret|settings_pin)=[^&\s]*)re"));
    QString out = text;
    out.replace(jsonMember, QStringLiteral("\\1\"") + QLatin1String(kMask) + QStringLiteral("\""));
    out.replace(form, QStringLiteral("\\1\\2=") + QLatin1String(kMask));
    return out;
}

QByteArray maskedHeaderValue(const QByteArray &name, const QByteArray &value)
{
    // The design tool's personal token has no scheme to keep.
    if (name.compare("x-figma-token", Qt::CaseInsensitive) == 0)
        return QByteArray(kMask);
    if (name.compare("authorization", Qt::CaseInsensitive) == 0 || name.compare("x-sentry-auth", Qt::CaseInsensitive) == 0) {
        // Keep the scheme ("Bearer") so the line still says what was sent.
        const int space = value.indexOf(' ');
        return space > 0 ? value.left(space + 1) + kMask : QByteArray(kMask);
    }
    return value;
}

HttpHeaders maskHeaders(const HttpHeaders &headers)
{
    HttpHeaders out;
    for (const auto &h : headers)
        out.append({h.first, maskedHeaderValue(h.first, h.second)});
    return out;
}

FormFields maskForm(const FormFields &fields)
{
    FormFields out;
    for (const auto &f : fields)
        out.append({f.first, isSecretMember(f.first.toStdString()) ? QString::fromLatin1(kMask) : f.second});
    return out;
}

} // namespace gs
