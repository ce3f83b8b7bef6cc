import QtQuick
import Zentari

// The board's header: logo, name and location; the clock; the Gregorian and
// Hijri dates. Wide: one row with the clock centred. Compact: the identity
// on one line, the clock and the dates on the next.
Item {
    id: header

    objectName: "boardHeader"

    required property MasjidViewModel vm
    required property bool compact
    required property real s

    readonly property real sideMargin: (compact ? 16 : 48) * s
    readonly property real innerWidth: Math.max(0, width - 2 * sideMargin)
    readonly property real rowHeight: compact
        ? identity.height + 12 * s + Math.max(clock.height, dates.height)
        : Math.max(identity.height, clock.height, dates.height)
    // In the wide row the identity and the dates share what the clock leaves.
    readonly property real sideWidth: Math.max(0, (innerWidth - clock.width) / 2)

    implicitHeight: 24 * s + rowHeight + 24 * s + 1
    height: implicitHeight

    Row {
        id: identity
        x: header.sideMargin
        y: header.compact ? 24 * header.s : 24 * header.s + (header.rowHeight - height) / 2
        width: header.compact ? header.innerWidth : header.sideWidth
        spacing: 16 * header.s

        LogoTile {
            id: logo
            anchors.verticalCenter: parent.verticalCenter
            size: 64 * header.s
            source: header.vm.logoSource
            iconSource: header.vm.tintedIcon("mosque", header.vm.accent)
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(0, identity.width - logo.width - identity.spacing)

            Text {
                objectName: "mosqueName"
                width: parent.width
                text: header.vm.mosqueName
                font: Theme.sg(30 * header.s, Font.Bold)
                color: Theme.text
                elide: Text.ElideRight
                maximumLineCount: 1
                textFormat: Text.PlainText
            }
            Text {
                objectName: "locationLine"
                width: parent.width
                visible: text !== ""
                text: header.vm.locationLine
                font: Theme.ft(17 * header.s)
                color: Theme.muted(0.7)
                elide: Text.ElideRight
                maximumLineCount: 1
                textFormat: Text.PlainText
            }
        }
    }

    // Hours and minutes; PG/PTG beside them on the same baseline.
    Item {
        id: clock
        x: header.compact ? header.sideMargin : header.sideMargin + header.sideWidth
        y: header.compact
            ? 24 * header.s + header.rowHeight - height
            : 24 * header.s + (header.rowHeight - height) / 2
        width: meridiem.visible ? meridiem.x + meridiem.width : clockText.width
        height: clockText.height

        Text {
            id: clockText
            objectName: "headerClock"
            text: header.vm.clockText
            font: Theme.sg(72 * header.s)
            color: Theme.text
            lineHeightMode: Text.FixedHeight
            lineHeight: 72 * header.s
            verticalAlignment: Text.AlignVCenter
        }
        Text {
            id: meridiem
            objectName: "headerMeridiem"
            anchors.left: clockText.right
            anchors.leftMargin: 8 * header.s
            anchors.baseline: clockText.baseline
            visible: text !== ""
            text: header.vm.meridiem
            font: Theme.ft(22 * header.s)
            color: Theme.muted(0.7)
        }
    }

    Column {
        id: dates
        readonly property real available: header.compact
            ? Math.max(0, header.innerWidth - clock.width - 16 * header.s)
            : header.sideWidth
        width: Math.min(available, Math.max(dateText.implicitWidth, hijriText.visible ? hijriText.implicitWidth : 0))
        x: header.width - header.sideMargin - width
        y: header.compact
            ? 24 * header.s + header.rowHeight - height
            : 24 * header.s + (header.rowHeight - height) / 2

        Text {
            id: dateText
            objectName: "dateText"
            width: parent.width
            horizontalAlignment: header.compact ? Text.AlignLeft : Text.AlignRight
            text: header.vm.dateText
            font: Theme.ft(20 * header.s)
            color: Theme.text
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        Text {
            id: hijriText
            objectName: "hijriText"
            width: parent.width
            horizontalAlignment: dateText.horizontalAlignment
            visible: text !== ""
            text: header.vm.hijriText
            font: Theme.ft(18 * header.s)
            color: header.vm.accent
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1
        color: Theme.white(0.12)
    }
}
