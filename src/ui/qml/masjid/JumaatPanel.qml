import QtQuick
import QtQuick.Layouts
import Zentari

// The Friday sermon: a call to listen quietly, the day's officials and last
// Friday's collection, and the verse that calls the believers to Jumaat.
Rectangle {
    id: panel

    objectName: "jumaatPanel"

    required property MasjidViewModel vm
    readonly property real s: vm.scale

    color: Theme.base

    Item {
        id: topLine
        x: 64 * panel.s
        y: 48 * panel.s
        width: panel.width - 128 * panel.s
        height: Math.max(pill.height, clock.height)

        Rectangle {
            id: pill
            anchors.verticalCenter: parent.verticalCenter
            width: pillText.implicitWidth + 36 * panel.s
            height: pillText.implicitHeight + 14 * panel.s
            radius: height / 2
            color: panel.vm.accent

            Text {
                id: pillText
                anchors.centerIn: parent
                text: "SOLAT JUMAAT"
                font: Theme.ft(16 * panel.s, Font.Bold, 1.2 * panel.s)
                color: Theme.textOnGold
            }
        }
        Text {
            objectName: "jumaatMosqueName"
            anchors.left: pill.right
            anchors.leftMargin: 14 * panel.s
            anchors.right: clock.left
            anchors.rightMargin: 24 * panel.s
            anchors.verticalCenter: parent.verticalCenter
            text: panel.vm.mosqueName
            font: Theme.ft(20 * panel.s)
            color: Theme.muted(0.7)
            elide: Text.ElideRight
            maximumLineCount: 1
            textFormat: Text.PlainText
        }
        Text {
            id: clock
            objectName: "jumaatClock"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: panel.vm.clockWithSuffix
            font: Theme.sg(40 * panel.s)
            color: Theme.text
        }
    }

    Column {
        id: message
        anchors.top: topLine.bottom
        anchors.topMargin: 36 * panel.s
        x: topLine.x
        width: topLine.width

        Text {
            objectName: "jumaatTitle"
            width: parent.width
            text: "Khutbah sedang\ndisampaikan"
            font: Theme.sg(84 * panel.s, Font.Bold)
            color: Theme.text
            lineHeightMode: Text.FixedHeight
            lineHeight: 1.05 * 84 * panel.s
        }
        Text {
            objectName: "jumaatHint"
            width: parent.width
            topPadding: 12 * panel.s
            text: "Sila diam dan dengar khutbah dengan tertib"
            font: Theme.ft(28 * panel.s)
            color: Theme.muted(0.8)
            wrapMode: Text.WordWrap
        }
    }

    RowLayout {
        id: cards
        objectName: "dutyCards"
        anchors.top: message.bottom
        anchors.topMargin: 32 * panel.s
        x: topLine.x
        width: topLine.width
        spacing: 16 * panel.s
        visible: repeater.count > 0

        Repeater {
            id: repeater
            model: panel.vm.dutyCards

            BoardPanel {
                id: card

                required property var modelData
                required property int index
                readonly property bool highlighted: modelData.highlighted === true

                objectName: "dutyCard" + index
                // Equal shares of the row, all as tall as the tallest.
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredWidth: 1
                Layout.minimumWidth: 0
                implicitHeight: cardContent.height + 44 * panel.s
                radius: 16 * panel.s
                border.color: highlighted ? panel.vm.accent : Theme.white(0.12)

                Column {
                    id: cardContent
                    x: 22 * panel.s
                    y: 22 * panel.s
                    width: card.width - 44 * panel.s
                    spacing: 8 * panel.s

                    Text {
                        objectName: "dutyLabel"
                        width: parent.width
                        text: card.modelData.label
                        font: Theme.ft(14 * panel.s, Font.Bold, 1.1 * panel.s)
                        color: card.highlighted ? panel.vm.accent : Theme.muted(0.6)
                        elide: Text.ElideRight
                    }
                    Text {
                        objectName: "dutyValue"
                        width: parent.width
                        text: card.modelData.value
                        font: card.highlighted ? Theme.sg(28 * panel.s, Font.Bold)
                                               : Theme.ft(24 * panel.s, Font.DemiBold)
                        color: Theme.text
                        wrapMode: Text.WordWrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                        textFormat: Text.PlainText
                    }
                }
            }
        }
    }

    BoardPanel {
        objectName: "jumaatVerse"
        x: topLine.x
        width: topLine.width
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 48 * panel.s
        height: verse.height + 36 * panel.s
        radius: 16 * panel.s

        Column {
            id: verse
            x: 24 * panel.s
            y: 18 * panel.s
            width: parent.width - 48 * panel.s
            spacing: 8 * panel.s

            BoardArabic {
                objectName: "jumaatArabic"
                width: parent.width
                horizontalAlignment: Text.AlignRight
                text: panel.vm.jumaatArabic
                size: 30 * panel.s
                color: panel.vm.accent
                wrapMode: Text.WordWrap
            }
            Text {
                objectName: "jumaatVerseLine"
                width: parent.width
                text: panel.vm.jumaatLine
                font: Theme.ft(18 * panel.s)
                color: Theme.muted(0.8)
                wrapMode: Text.WordWrap
            }
        }
    }
}
