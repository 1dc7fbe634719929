// A spinner with its label, or a progress bar while `total` is above zero (moving without a value
// while `busy`), centred in a column at most `maximumWidth` wide: what the tidy screens show
// while the index or an analysis works.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ambrel

ColumnLayout {
    id: notice

    property string text
    property real value: 0
    property real total: 0
    property real maximumWidth: 100000
    // The work goes on past what `value` and `total` tell: the bar moves without a value.
    property bool busy: false

    spacing: 10

    BusyIndicator {
        Layout.alignment: Qt.AlignHCenter
        Layout.preferredWidth: 32
        Layout.preferredHeight: 32
        visible: notice.total <= 0
        running: visible && notice.visible
    }
    ProgressBar {
        objectName: "noticeProgress"
        Layout.alignment: Qt.AlignHCenter
        Layout.preferredWidth: Math.min(notice.maximumWidth, notice.width)
        visible: notice.total > 0
        // As a fraction: a value bound beside its total would be clamped to the total before
        // the total changed with it.
        from: 0
        to: 1
        value: notice.total > 0 ? notice.value / notice.total : 0
        indeterminate: notice.busy
    }
    Text {
        objectName: "noticeText"
        Layout.alignment: Qt.AlignHCenter
        Layout.maximumWidth: notice.maximumWidth
        Layout.fillWidth: true
        horizontalAlignment: Text.AlignHCenter
        text: notice.text
        wrapMode: Text.WordWrap
        color: Theme.secondary
        font: Theme.font("callout")
    }
}
