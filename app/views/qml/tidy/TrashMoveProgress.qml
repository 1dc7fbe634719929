// How far a move to the Trash started from this screen has come: a bar and "Moving 120 of 499
// files to the Trash…". Shown only while such a move runs; it follows the screen's model, so it
// is back when the user returns to the screen before the move ends.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ambrel

RowLayout {
    id: progress
    objectName: "trashMoveProgress"

    // A CleanupReviewModel or DuplicatesScreenModel.
    property QtObject screenModel: null

    visible: screenModel !== null && screenModel.showsMoveProgress
    spacing: 10

    ProgressBar {
        objectName: "trashMoveBar"
        Layout.preferredWidth: 160
        from: 0
        to: 1
        value: progress.screenModel ? progress.screenModel.moveFraction : 0
    }
    Text {
        objectName: "trashMoveText"
        Layout.fillWidth: true
        text: progress.screenModel ? progress.screenModel.moveProgressText : ""
        elide: Text.ElideRight
        color: Theme.secondary
        font: Theme.font("callout")
    }
}
