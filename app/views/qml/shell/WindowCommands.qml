// What the main window adds to the menu commands: their keys, bound for the whole window so
// that they work while the menus are closed (the menus only show them; a command that is off
// takes no keys), and the question the File menu's Rebuild Index asks before it starts one.
import QtQuick
import Ambrel

Item {
    id: commands

    property QtObject source: Shell.commands

    Repeater {
        model: commands.source.shortcuts
        delegate: Item {
            Shortcut {
                sequence: modelData.shortcut
                enabled: commands.source.states.of(modelData.id).enabled
                onActivated: commands.source.trigger(modelData.id)
            }
        }
    }

    // Made the first time it is asked.
    Loader {
        id: rebuildQuestion
        active: false
        sourceComponent: Item {
            property alias question: question
            RebuildQuestion {
                id: question
            }
        }
    }

    Connections {
        target: commands.source
        function onRebuildConfirmationRequested() {
            rebuildQuestion.active = true
            rebuildQuestion.item.question.open()
        }
    }
}
