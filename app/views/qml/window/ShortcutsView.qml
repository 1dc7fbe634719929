// The keyboard-shortcuts card: the application's keys in three sections and where the quick
// search's hot key is changed. It shows the hot key the user has (the facility's text), and
// says that none is set when none is, or when the one set does not work (its keys could not be
// taken). 420 × 560; rows beyond the visible height scroll.
//
//   ShortcutsView { hotKey: Shell.hotKey }
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ambrel

ScrollView {
    id: card
    objectName: "shortcutsView"

    // The global hot-key facility (its `text` is the recorded shortcut, empty for none; its
    // `status` why the keys could not be taken; `available` false where no keys can be taken);
    // null when there is none. A shortcut that does not work is shown as none.
    property var hotKey: null
    readonly property bool hotKeyWorks: hotKey !== null && hotKey.available !== false
                                        && !hotKey.status
    readonly property var sections: ShortcutsCard.sections(hotKeyWorks ? hotKey.text : undefined)

    implicitWidth: 420
    implicitHeight: 560
    contentWidth: availableWidth
    ScrollBar.vertical.policy: ScrollBar.AsNeeded

    background: Rectangle { color: Theme.background }

    ColumnLayout {
        x: 24
        width: card.availableWidth - 48
        spacing: 22

        Item { Layout.preferredHeight: 2 }

        Repeater {
            model: card.sections
            delegate: ColumnLayout {
                id: section
                required property var modelData
                Layout.fillWidth: true
                spacing: 8

                Text {
                    objectName: "shortcutSectionTitle"
                    text: section.modelData.title
                    color: Theme.primary
                    font: Theme.font("headline")
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }

                Repeater {
                    model: section.modelData.rows
                    delegate: RowLayout {
                        id: shortcutRow
                        required property var modelData
                        objectName: "shortcutRow"
                        Layout.fillWidth: true
                        Accessible.role: Accessible.StaticText
                        Accessible.name: modelData.title + ", " + modelData.keys

                        Text {
                            objectName: "shortcutTitle"
                            Layout.fillWidth: true
                            text: shortcutRow.modelData.title
                            color: Theme.primary
                            font: Theme.font("body")
                            Accessible.ignored: true
                        }
                        Rectangle {
                            implicitWidth: keyText.implicitWidth + 16
                            implicitHeight: keyText.implicitHeight + 4
                            radius: 5
                            color: Theme.withOpacity(Theme.quaternary, 0.5)
                            Text {
                                id: keyText
                                objectName: "shortcutKeys"
                                anchors.centerIn: parent
                                text: shortcutRow.modelData.keys
                                color: Theme.primary
                                font.family: "monospace"
                                font.pointSize: Theme.font("body").pointSize
                                Accessible.ignored: true
                            }
                        }
                    }
                }
            }
        }

        Text {
            objectName: "shortcutsFootnote"
            Layout.fillWidth: true
            text: ShortcutsCard.footnote
            wrapMode: Text.WordWrap
            color: Theme.secondary
            font: Theme.font("caption")
        }

        Item { Layout.preferredHeight: 2 }
    }
}
