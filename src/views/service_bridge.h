#pragma once

#include "service/dialog_connect_model.h"
#include "service/dialog_settings_pin_model.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>
#include <memory>

class QQmlEngine;
class QJSEngine;

namespace gs {

class ServiceDialogs;

// The service path for QML: the order title's settings action. The dialogs
// themselves are shown by ServiceDialogs; their models, which the dialogs'
// views declare, are handed their links through this singleton.
class ServiceBridge : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Service)
    QML_SINGLETON

public:
    explicit ServiceBridge(std::shared_ptr<ServiceDialogs> dialogs, QObject *parent = nullptr);

    static ServiceBridge *create(QQmlEngine *engine, QJSEngine *scriptEngine);

    ServiceDialogs &dialogs() const { return *m_dialogs; }

    Q_INVOKABLE void onTapSettings();

private:
    std::shared_ptr<ServiceDialogs> m_dialogs;
};

// The connect dialog's model as its view declares it: linked as soon as the
// engine makes it, before any binding reads it.
class DeclaredDialogConnectModel : public DialogConnectModel, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_NAMED_ELEMENT(DialogConnectModel)

public:
    explicit DeclaredDialogConnectModel(QObject *parent = nullptr) : DialogConnectModel({}, parent) {}

    void classBegin() override;
    void componentComplete() override {}
};

// The settings PIN dialog's model as its view declares it.
class DeclaredDialogSettingsPinModel : public DialogSettingsPinModel, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_NAMED_ELEMENT(DialogSettingsPinModel)

public:
    explicit DeclaredDialogSettingsPinModel(QObject *parent = nullptr) : DialogSettingsPinModel({}, parent) {}

    void classBegin() override;
    void componentComplete() override {}
};

} // namespace gs
