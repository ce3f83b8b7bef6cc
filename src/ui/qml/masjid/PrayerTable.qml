import QtQuick
import Zentari

// Azan and iqamah times of Subuh to Isyak, the next prayer's row in the
// accent colour, and a footer with the countdown to the next azan (or the
// status message while there are no times).
BoardPanel {
    id: table

    objectName: "prayerTable"

    required property MasjidViewModel vm
    required property real s

    readonly property real pad: 14 * s
    readonly property real inset: 14 * s      // text inset inside a row
    readonly property real column: 84 * s     // AZAN and IQAMAH columns

    radius: 20 * s
    implicitHeight: content.height + 2 * pad
    height: implicitHeight

    component HeadingText: Text {
        property real s: 1
        font: Theme.ft(14 * s, Font.Bold, 1.1 * s)
        color: Theme.muted(0.6)
    }

    Column {
        id: content
        x: table.pad
        y: table.pad
        width: table.width - 2 * table.pad

        Item {
            width: parent.width
            height: waktu.height + 6 * table.s

            HeadingText {
                id: waktu
                s: table.s
                x: table.inset
                text: "WAKTU"
            }
            HeadingText {
                s: table.s
                x: parent.width - table.inset - 2 * table.column
                width: table.column
                horizontalAlignment: Text.AlignRight
                text: "AZAN"
            }
            HeadingText {
                s: table.s
                x: parent.width - table.inset - table.column
                width: table.column
                horizontalAlignment: Text.AlignRight
                text: "IQAMAH"
            }
        }

        Repeater {
            // Always six rows; each reads its own entry, so a new second
            // updates the texts without recreating the rows.
            model: 6

            Rectangle {
                id: row

                required property int index
                readonly property var entry: table.vm.rows[index] || ({})
                readonly property bool highlighted: entry.highlighted === true
                readonly property color ink: highlighted ? Theme.textOnGold : Theme.text

                objectName: "prayerRow" + index
                width: content.width
                height: Math.max(name.height, azan.height) + 20 * table.s
                radius: 12 * table.s
                color: highlighted ? table.vm.accent : "transparent"

                Text {
                    id: name
                    objectName: "rowName"
                    x: table.inset
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.entry.name || ""
                    font: Theme.ft(22 * table.s, row.highlighted ? Font.Bold : Font.DemiBold)
                    color: row.ink
                }
                BoardArabic {
                    objectName: "rowJawi"
                    anchors.left: name.right
                    anchors.leftMargin: 12 * table.s
                    anchors.baseline: name.baseline
                    visible: text !== ""
                    text: row.entry.jawi || ""
                    size: 19 * table.s
                    color: row.highlighted ? Theme.textOnGold : Theme.muted(0.6)
                }
                Text {
                    id: azan
                    objectName: "rowAzan"
                    x: parent.width - table.inset - 2 * table.column
                    width: table.column
                    anchors.verticalCenter: parent.verticalCenter
                    horizontalAlignment: Text.AlignRight
                    text: row.entry.azan || ""
                    font: Theme.sg(26 * table.s, row.highlighted ? Font.Bold : Font.DemiBold)
                    color: row.ink
                }
                Text {
                    objectName: "rowIqamah"
                    x: parent.width - table.inset - table.column
                    width: table.column
                    anchors.baseline: azan.baseline
                    horizontalAlignment: Text.AlignRight
                    text: row.entry.iqamah || ""
                    font: Theme.sg(26 * table.s, row.highlighted ? Font.Bold : Font.DemiBold)
                    color: row.highlighted ? Theme.textOnGold : Theme.muted(0.6)
                }
            }
        }

        Item {
            width: parent.width
            height: 10 * table.s
        }

        Item {
            width: parent.width
            height: table.vm.footerCountdown ? countdownLine.height : message.height

            Row {
                id: countdownLine
                x: table.inset
                visible: table.vm.footerCountdown

                Text {
                    id: lead
                    objectName: "footerLead"
                    text: table.vm.footerText
                    font: Theme.ft(18 * table.s)
                    color: table.vm.accent
                }
                Text {
                    objectName: "footerCountdown"
                    anchors.baseline: lead.baseline
                    text: table.vm.footerCountdownText
                    font: Theme.sg(18 * table.s, Font.Bold)
                    color: table.vm.accent
                }
            }
            Text {
                id: message
                objectName: "footerMessage"
                x: table.inset
                width: parent.width - 2 * table.inset
                visible: !table.vm.footerCountdown
                text: table.vm.footerCountdown ? "" : table.vm.footerText
                font: Theme.ft(16 * table.s)
                color: Theme.muted(0.7)
                wrapMode: Text.WordWrap
            }
        }
    }
}
