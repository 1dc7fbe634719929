// The recorder of the quick-search hot key: shows the recorded shortcut; a click starts
// recording and the next chord becomes the shortcut when the hot key's rules take it (they say
// why not otherwise, and the previous one stays). Escape stops recording; Clear removes the
// shortcut. Where the desktop lets no application take keys, it says how to bind the command.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ambrel

ColumnLayout {
    id: recorder

    // GlobalHotKey: text, status, available, recordFromView(key, modifiers), clearFromView().
    property QtObject hotKey: Shell.hotKey
    property bool recording: false
    property string problem
    readonly property var words: Shell.settingsText
    readonly property bool available: hotKey !== null && hotKey.available

    spacing: 4

    RowLayout {
        spacing: 8
        Layout.fillWidth: true

        Text {
            text: recorder.words.shortcutLabel
            color: Theme.primary
            font: Theme.font("body")
        }
        Item { Layout.fillWidth: true }
        Button {
            id: field
            objectName: "shortcutRecorder"
            enabled: recorder.available
            highlighted: recorder.recording
            Layout.minimumWidth: 160
            text: recorder.recording ? recorder.words.recorderPrompt
                  : recorder.available && recorder.hotKey.text.length > 0 ? recorder.hotKey.text
                  : recorder.words.recorderNone
            focusPolicy: Qt.StrongFocus
            onClicked: {
                recorder.problem = ""
                recorder.recording = true
                field.forceActiveFocus()
            }
            onActiveFocusChanged: if (!activeFocus) recorder.recording = false
            // While recording every chord is the recorder's, the window's Escape and Ctrl+W too.
            Keys.onShortcutOverride: (event) => event.accepted = recorder.recording
            Keys.onPressed: (event) => {
                if (!recorder.recording)
                    return
                event.accepted = true
                if (event.key === Qt.Key_Escape && event.modifiers === Qt.NoModifier) {
                    recorder.recording = false
                    return
                }
                if (Shell.recorderWaitsAfter(event.key))
                    return
                recorder.problem = recorder.hotKey.recordFromView(event.key, event.modifiers)
                recorder.recording = false
            }
        }
        Button {
            objectName: "shortcutClear"
            text: recorder.words.recorderClear
            visible: recorder.available && recorder.hotKey.text.length > 0
            onClicked: {
                recorder.problem = ""
                recorder.hotKey.clearFromView()
            }
        }
    }

    Text {
        objectName: "shortcutProblem"
        Layout.fillWidth: true
        visible: text.length > 0
        text: !recorder.available ? recorder.words.shortcutUnavailable
              : recorder.problem.length > 0 ? recorder.problem
              : recorder.hotKey.status
        wrapMode: Text.WordWrap
        color: recorder.available ? Theme.tint("red") : Theme.secondary
        font: Theme.font("caption")
    }
}
