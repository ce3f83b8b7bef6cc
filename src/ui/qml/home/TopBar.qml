import QtQuick
import Zentari

// Clock, dates, zone and connection. Compact: one left-aligned column.
// Wide: clock and dates on the left, zone and connection right-aligned.
Item {
    id: bar

    required property HomeViewModel vm
    readonly property real s: vm.scale
    readonly property bool compact: vm.compact
    readonly property real clockSize: (compact ? 72 : 112) * s

    implicitHeight: compact ? status.y + status.height : Math.max(clock.height, status.height)
    height: implicitHeight

    Column {
        id: clock
        spacing: 2 * bar.s

        // Hours and minutes, with the seconds and PG/PTG on the same baseline.
        Item {
            width: ampmText.visible ? ampmText.x + ampmText.width : secondsText.x + secondsText.width
            height: clockText.height

            Text {
                id: clockText
                objectName: "clockText"
                text: bar.vm.clockText
                font: Theme.sg(bar.clockSize, Font.DemiBold, -2)
                color: Theme.text
                // As tall as the type itself: the dates sit close under the clock.
                lineHeightMode: Text.FixedHeight
                lineHeight: bar.clockSize
            }
            Text {
                id: secondsText
                objectName: "secondsText"
                anchors.left: clockText.right
                anchors.leftMargin: 10 * bar.s
                anchors.baseline: clockText.baseline
                text: bar.vm.secondsText
                font: Theme.sg(0.36 * bar.clockSize, Font.Medium)
                color: Theme.muted(0.7)
            }
            Text {
                id: ampmText
                objectName: "ampmText"
                anchors.left: secondsText.right
                anchors.leftMargin: 8 * bar.s
                anchors.baseline: clockText.baseline
                visible: text !== ""
                text: bar.vm.ampmText
                font: Theme.ft(0.22 * bar.clockSize)
                color: Theme.muted(0.7)
            }
        }
        Text {
            objectName: "dateText"
            text: bar.vm.dateText
            font: Theme.ft(24 * bar.s)
            color: Theme.muted(0.85)
        }
        Text {
            objectName: "hijriText"
            visible: text !== ""
            text: bar.vm.hijriText
            font: Theme.ft(20 * bar.s)
            color: Theme.gold
        }
    }

    Column {
        id: status
        x: bar.compact ? 0 : bar.width - width
        y: bar.compact ? clock.height + 14 * bar.s : (clock.height - height) / 2
        width: bar.compact ? bar.width : Math.max(pill.width, connection.width)
        spacing: (bar.compact ? 8 : 10) * bar.s

        ZonePill {
            id: pill
            x: bar.compact ? 0 : parent.width - width
            vm: bar.vm
            maximumWidth: bar.compact ? bar.width : Math.max(0, Math.min(bar.width * 0.5, bar.width - clock.width - 48 * bar.s))
        }
        ConnectionLine {
            id: connection
            x: bar.compact ? 0 : parent.width - width
            vm: bar.vm
            maximumWidth: pill.maximumWidth
        }
    }
}
