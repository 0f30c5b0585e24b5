#pragma once

#include "http_types.h"

namespace gs {

// Credential values are written as this mask in log lines and error reports.
inline constexpr auto kMask = "***";

// Members whose values are credentials wherever they appear in a JSON body.
bool isSecretMember(const std::string &name);
// Copy of `value` with every credential member (at any depth) masked.
Json maskJson(const Json &value);
// Masks "password" fields of a form-encoded text and credential members of a
// JSON text; other texts are returned unchanged.
QString maskBodyText(const QString &text);
// Header value as it may be shown: the "Authorization" and "X-Figma-Token"
// values are masked.
QByteArray maskedHeaderValue(const QByteArray &name, const QByteArray &value);
HttpHeaders maskHeaders(const HttpHeaders &headers);
FormFields maskForm(const FormFields &fields);

} // namespace gs
