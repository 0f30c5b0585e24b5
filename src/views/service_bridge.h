#pragma once

#include "service/dialog_connect_model.h"
#include "service/dialog_settings_pin_model.h"

#include <QObject>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace gs {

// The service path for QML: the order title's settings action. The dialogs
// themselves are shown by ServiceDialogs and make their own models
// (DialogConnectModel, DialogSettingsPinModel).
class ServiceBridge : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Service)
    QML_SINGLETON

public:
    static ServiceBridge *create(QQmlEngine *engine, QJSEngine *scriptEngine);

    Q_INVOKABLE void onTapSettings();
};

struct DialogConnectModelForeign {
    Q_GADGET
    QML_FOREIGN(gs::DialogConnectModel)
    QML_NAMED_ELEMENT(DialogConnectModel)
};

struct DialogSettingsPinModelForeign {
    Q_GADGET
    QML_FOREIGN(gs::DialogSettingsPinModel)
    QML_NAMED_ELEMENT(DialogSettingsPinModel)
};

} // namespace gs
