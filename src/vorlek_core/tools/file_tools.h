#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

namespace gs::vorlek {

// Puts `base` in front of a relative `link` (one not starting with "http",
// any letter case), then collapses every "///" to "//".
QString useGlobalLinkIfNeed(const QString &link, const QString &base);

// GET of `base` + `path` with the plain client; the body bytes. Fails with an
// AppBuilderException for an error status, a failed transfer or an oversized body.
QCoro::Task<QByteArray> loadFile(QString base, QString path);

// Writes `bytes` to `path` (its folder must exist), replacing what was there;
// returns the path. Fails with an AppBuilderException when it cannot.
QCoro::Task<QString> saveFile(QByteArray bytes, QString path);

} // namespace gs::vorlek
