// The settings window's "Updates" section over the shared Updates object: a note when this
// build has no update feed; otherwise automatic checks, beta versions, when the last check was
// with "Check Now", and the outcome of a check in this run (a newer version with a button that
// opens its page). Shown again, it re-reads the last check.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ambrel

SettingsSection {
    id: section
    objectName: "updatesSettingsSection"

    // Updates: setUp, automaticallyChecks, includeBetas, lastCheckText, checking, statusText,
    // releaseLink, words; checkNow(), refresh(), openRelease().
    required property QtObject updates
    readonly property var words: updates.words

    title: words.header
    Component.onCompleted: updates.refresh()
    onVisibleChanged: if (visible) updates.refresh()

    // "1 second ago" becomes "35 seconds ago" while the section shows.
    Timer {
        interval: 1000
        repeat: true
        running: section.visible && section.updates.setUp
        onTriggered: section.updates.refreshLastCheckText()
    }

    Text {
        objectName: "updatesNotSetUp"
        visible: !section.updates.setUp
        Layout.fillWidth: true
        text: section.words.notSetUp
        wrapMode: Text.WordWrap
        color: Theme.secondary
        font: Theme.font("body")
    }

    Switch {
        objectName: "automaticUpdatesToggle"
        visible: section.updates.setUp
        Layout.fillWidth: true
        text: section.words.automatic
        checked: section.updates.automaticallyChecks
        onToggled: section.updates.automaticallyChecks = checked
    }

    RowLayout {
        visible: section.updates.setUp
        Layout.fillWidth: true
        ColumnLayout {
            spacing: 1
            Layout.fillWidth: true
            Text {
                text: section.words.betas
                color: Theme.primary
                font: Theme.font("body")
            }
            Text {
                Layout.fillWidth: true
                text: section.words.betasCaption
                wrapMode: Text.WordWrap
                color: Theme.secondary
                font: Theme.font("caption")
            }
        }
        Switch {
            objectName: "betaUpdatesToggle"
            checked: section.updates.includeBetas
            onToggled: section.updates.includeBetas = checked
        }
    }

    RowLayout {
        visible: section.updates.setUp
        Layout.fillWidth: true
        ColumnLayout {
            spacing: 1
            Text {
                text: section.words.lastChecked
                color: Theme.primary
                font: Theme.font("body")
            }
            Text {
                objectName: "lastCheckedText"
                text: section.updates.lastCheckText
                color: Theme.secondary
                font: Theme.font("caption")
            }
        }
        Item { Layout.fillWidth: true }
        Button {
            objectName: "checkNowButton"
            text: section.words.checkNow
            enabled: !section.updates.checking
            onClicked: section.updates.checkNow()
        }
    }

    RowLayout {
        visible: section.updates.setUp && section.updates.statusText.length > 0
        Layout.fillWidth: true
        Text {
            objectName: "updateStatusText"
            Layout.fillWidth: true
            text: section.updates.statusText
            wrapMode: Text.WordWrap
            color: Theme.secondary
            font: Theme.font("caption")
        }
        Button {
            objectName: "viewReleaseButton"
            visible: section.updates.releaseLink.toString().length > 0
            text: section.words.viewRelease
            onClicked: section.updates.openRelease()
        }
    }
}
