// The settings window's form: the indexed folders, the look, the tray's list of downloads, the
// quick-search hot key, rebuilding the index (after a question), then the update settings.
// Every change is stored at once.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ambrel

Rectangle {
    id: settings
    objectName: "settingsView"

    // The update settings, placed last while the application provides them.
    property Component updatesSection: Shell.updates !== null ? updatesComponent : null
    readonly property var words: Shell.settingsText

    implicitWidth: 520
    implicitHeight: 700
    color: Theme.background

    ScrollView {
        id: scroll
        anchors.fill: parent
        contentWidth: availableWidth

        ColumnLayout {
            x: 20
            width: scroll.availableWidth - 40
            spacing: 18

            Item { implicitHeight: 2 }

            SettingsSection {
                objectName: "foldersSection"
                title: settings.words.foldersHeader

                Repeater {
                    model: settings.words.folders
                    delegate: RowLayout {
                        objectName: "folderRow"
                        spacing: 8
                        Layout.fillWidth: true
                        SymbolIcon {
                            symbol: "folder"
                            color: Theme.secondary
                        }
                        Text {
                            Layout.fillWidth: true
                            text: modelData
                            elide: Text.ElideMiddle
                            color: Theme.primary
                            font: Theme.font("body")
                        }
                    }
                }
            }

            SettingsSection {
                title: settings.words.lookHeader
                captions: [settings.words.lookCaption]

                RowLayout {
                    Layout.fillWidth: true
                    Text {
                        text: settings.words.styleLabel
                        color: Theme.primary
                        font: Theme.font("body")
                    }
                    Item { Layout.fillWidth: true }
                    SegmentedPicker {
                        objectName: "stylePicker"
                        options: Shell.preferences.appearanceStyles
                        value: Shell.preferences.appearanceStyle
                        onPicked: (value) => Shell.preferences.appearanceStyle = value
                    }
                }
            }

            SettingsSection {
                title: settings.words.menuBarHeader
                captions: [settings.words.menuBarCaption]

                Switch {
                    objectName: "menuBarToggle"
                    Layout.fillWidth: true
                    text: settings.words.menuBarToggle
                    checked: Shell.preferences.showsMenuBarExtra
                    onToggled: Shell.preferences.showsMenuBarExtra = checked
                }
            }

            SettingsSection {
                title: settings.words.quickSearchHeader
                captions: [settings.words.quickSearchCaption]

                ShortcutRecorder {
                    Layout.fillWidth: true
                }
            }

            SettingsSection {
                captions: [settings.words.rebuildCaption]

                RowLayout {
                    Layout.fillWidth: true
                    Text {
                        text: settings.words.indexLabel
                        color: Theme.primary
                        font: Theme.font("body")
                    }
                    Item { Layout.fillWidth: true }
                    Button {
                        objectName: "rebuildButton"
                        text: settings.words.rebuildTitle
                        enabled: Shell.rebuild.available
                        onClicked: rebuildQuestion.open()
                    }
                }
            }

            Loader {
                objectName: "updatesSection"
                Layout.fillWidth: true
                active: settings.updatesSection !== null
                sourceComponent: settings.updatesSection
            }

            Item { implicitHeight: 2 }
        }
    }

    RebuildQuestion {
        id: rebuildQuestion
    }

    Component {
        id: updatesComponent
        UpdatesSettingsSection {
            updates: Shell.updates
        }
    }
}
