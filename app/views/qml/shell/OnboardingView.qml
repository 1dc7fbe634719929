// The welcome sheet's content before the first scan: what Ambrel does, the folders it reads,
// that nothing leaves this computer, that removed files go to the Trash, and the button that
// starts indexing. Return anywhere in it starts indexing too.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ambrel

FocusScope {
    id: onboarding
    objectName: "onboardingView"

    readonly property var words: Shell.onboarding

    function startIndexing() {
        AppModel.finishOnboarding()
    }

    implicitWidth: 520
    implicitHeight: column.implicitHeight + 72
    focus: true

    Keys.onReturnPressed: startIndexing()
    Keys.onEnterPressed: startIndexing()

    ColumnLayout {
        id: column
        x: 36
        y: 36
        width: onboarding.width - 72
        spacing: 22

        SymbolIcon {
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 52
            Layout.preferredHeight: 52
            symbol: onboarding.words.symbol
            color: Theme.accent
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 8
            Text {
                objectName: "onboardingTitle"
                Layout.alignment: Qt.AlignHCenter
                text: onboarding.words.title
                color: Theme.primary
                font: Theme.font("title", Font.Bold)
            }
            Text {
                Layout.fillWidth: true
                text: onboarding.words.intro
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                color: Theme.secondary
                font: Theme.font("body")
            }
        }

        ColumnLayout {
            Layout.maximumWidth: 420
            Layout.alignment: Qt.AlignHCenter
            spacing: 12

            Repeater {
                model: onboarding.words.facts
                delegate: RowLayout {
                    objectName: "onboardingFact"
                    Layout.fillWidth: true
                    spacing: 12

                    Item {
                        Layout.alignment: Qt.AlignTop
                        implicitWidth: 26
                        implicitHeight: 22
                        SymbolIcon {
                            anchors.centerIn: parent
                            symbol: modelData.symbol
                            color: Theme.accent
                            width: 20
                            height: 20
                        }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Text {
                            Layout.fillWidth: true
                            text: modelData.title
                            color: Theme.primary
                            font: Theme.font("headline")
                        }
                        Text {
                            objectName: "onboardingFactDetail"
                            Layout.fillWidth: true
                            text: modelData.detail
                            wrapMode: Text.WordWrap
                            color: Theme.secondary
                            font: Theme.font("body")
                        }
                    }
                }
            }
        }

        Button {
            objectName: "startIndexing"
            Layout.alignment: Qt.AlignHCenter
            text: onboarding.words.startTitle
            highlighted: true
            padding: 10
            leftPadding: 24
            rightPadding: 24
            font: Theme.font("headline")
            onClicked: onboarding.startIndexing()
        }
    }
}
