import QtQuick
import GuestScreen as GS
import "../figma"

// The debug settings: logs, the design's preset and theme, a build
// configuration from a back end of the developer's choosing, the mock-up
// overlay, slowed-down requests, file logging and forgetting the pairing.
// What is shown and what a control does is decided by ScreenDebugModel.
Rectangle {
    id: page
    objectName: "screenDebug"

    readonly property alias model: settings
    // Set by the navigator that pushed the page.
    property var navigator: null

    color: "#212121"

    GS.ScreenDebugModel {
        id: settings
        objectName: "screenDebugModel"
    }
    Component.onCompleted: settings.open()

    Flickable {
        anchors.fill: parent
        contentHeight: column.implicitHeight + 32
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: column
            width: page.width
            spacing: 12

            Row {
                x: 16
                topPadding: 16
                spacing: 12
                DebugIconButton {
                    objectName: "debugBack"
                    asset: "assets/icons/arrow_back.svg"
                    onTapped: page.navigator.pop()
                }
                DebugTextButton {
                    objectName: "debugLogs"
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Логи"
                    color: "#D32F2F"
                    onTapped: page.navigator.openLogs(["Request", "ToolsStorage", ""])
                }
            }

            DebugSection {
                title: "Конфиг"
                Text { text: settings.presetLine; color: "white"; font.pixelSize: 16 }
                DebugChips {
                    namePrefix: "presetChip_"
                    chips: settings.presetChips
                    onChosen: (text) => settings.choosePreset(text)
                }
                Text { text: settings.themeLine; color: "white"; font.pixelSize: 16 }
                DebugChips {
                    namePrefix: "themeChip_"
                    chips: settings.themeChips
                    onChosen: (text) => settings.chooseTheme(text)
                }
                DebugSwitch {
                    objectName: "useDefaultConfigSwitch"
                    text: "Использовать стандартный конфиг"
                    checked: settings.useDefaultConfig
                    onToggled: (value) => settings.setUseDefaultConfig(value)
                }
                DebugField {
                    objectName: "debugUrlField"
                    visible: settings.showsConfigLoad
                    label: "Url"
                    maxLines: 5
                    text: settings.url
                    onEdited: (text) => settings.url = text
                }
                DebugField {
                    objectName: "debugSecretField"
                    visible: settings.showsConfigLoad
                    label: "Secret"
                    secret: true
                    text: settings.secret
                    onEdited: (text) => settings.secret = text
                }
                Row {
                    spacing: 12
                    visible: settings.showsConfigLoad
                    DebugTextButton {
                        objectName: "loadConfigButton"
                        text: "Загрузить конфиг"
                        onTapped: settings.loadConfig()
                    }
                    DebugTextButton {
                        objectName: "builtInConfigButton"
                        visible: settings.canUseBuiltInConfig
                        text: "Использовать встроенный конфиг"
                        onTapped: settings.useBuiltInConfig()
                    }
                }
            }

            DebugSection {
                objectName: "figmaSection"
                title: "Figma"
                WidgetDebugFigma {
                    objectName: "debugFigma"
                    width: parent.width
                }
            }

            DebugSection {
                title: "Замедление запросов"
                DebugSwitch {
                    objectName: "slowRequestsSwitch"
                    text: "Замедлять запросы"
                    checked: settings.slowRequests
                    onToggled: (value) => settings.setSlowRequests(value)
                }
                DebugField {
                    objectName: "slowUrlField"
                    label: "url или его часть"
                    text: settings.slowRequestsUrl
                    onEdited: (text) => settings.slowRequestsUrl = text
                }
                DebugField {
                    objectName: "slowMsField"
                    label: "Миллисекунды (1сек = 1000мс)"
                    numeric: true
                    text: settings.slowRequestsMs
                    onEdited: (text) => settings.slowRequestsMs = text
                }
            }

            DebugSection {
                title: "Разное"
                DebugSwitch {
                    objectName: "logsInFileSwitch"
                    text: "Сохранять логи в файл"
                    checked: settings.savedLogsInFile
                    onToggled: settings.switchSavedLogsInFile()
                }
                DebugTextButton {
                    objectName: "resetButton"
                    text: "Сбросить"
                    color: "#D32F2F"
                    onTapped: settings.reset()
                }
            }
        }
    }
}
