// The home screen's clean-up banner: "Clean Up" with what could be freed and a "Review" link,
// over one chip for each of the largest clean-up cards, sharing the row's width. A chip leads to
// its card's review list.
import QtQuick
import Ambrel

Column {
    id: banner
    objectName: "cleanupBanner"

    // HomeScreenModel.banner: its title, savings line and link.
    property var content: ({})
    // HomeScreenModel.chips: a list model of the chips.
    property var chips: null

    signal review()
    signal openChip(int index)

    spacing: 12

    Item {
        width: banner.width
        height: Math.max(bannerTitle.implicitHeight, reviewLink.implicitHeight)

        Row {
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8

            Text {
                id: bannerTitle
                objectName: "cleanupBannerTitle"
                text: banner.content.title || ""
                color: Theme.primary
                font: Theme.font("title3", Font.DemiBold)
            }
            Text {
                objectName: "cleanupBannerSavings"
                anchors.baseline: bannerTitle.baseline
                text: banner.content.savingsText || ""
                color: Theme.secondary
                font: Theme.font("body")
            }
        }
        LinkButton {
            id: reviewLink
            objectName: "cleanupBannerReview"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: banner.content.reviewTitle || ""
            onClicked: banner.review()
        }
    }

    Row {
        id: chipRow
        width: banner.width
        spacing: 10

        Repeater {
            id: chipRepeater
            model: banner.chips
            delegate: Rectangle {
                id: chip
                objectName: "cleanupChip"
                required property int index
                required property var modelData
                readonly property color tintColor: {
                    // Theme.tint follows the look; read again when it changes.
                    void (Theme.minimal, Theme.dark)
                    return Theme.tint(modelData.tint)
                }

                width: (chipRow.width - chipRow.spacing * (chipRepeater.count - 1))
                       / Math.max(1, chipRepeater.count)
                height: chipTexts.implicitHeight + 24
                radius: 12
                color: Theme.withOpacity(tintColor, 0.08)
                Accessible.role: Accessible.Button
                Accessible.name: modelData.title + ", " + modelData.bytesText
                Accessible.onPressAction: banner.openChip(index)

                Column {
                    id: chipTexts
                    x: 12
                    y: 12
                    width: chip.width - 24
                    spacing: 4

                    Row {
                        spacing: 6
                        SymbolIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            width: 16
                            height: 16
                            symbol: chip.modelData.symbol
                            color: chip.tintColor
                        }
                        Text {
                            objectName: "cleanupChipTitle"
                            width: Math.min(implicitWidth, chipTexts.width - 22)
                            text: chip.modelData.title
                            elide: Text.ElideRight
                            color: chip.tintColor
                            font: Theme.font("callout", Font.Medium)
                        }
                    }
                    Text {
                        objectName: "cleanupChipBytes"
                        text: chip.modelData.bytesText
                        color: Theme.primary
                        font: Theme.font("title3", Font.DemiBold)
                    }
                }

                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: banner.openChip(chip.index)
                }
            }
        }
    }
}
