import QtQuick
import Zentari

// "Waktu seterusnya <prayer> dalam <countdown>", or the loading or status
// message while there is no next prayer.
Item {
    id: line

    required property HomeViewModel vm
    readonly property real s: vm.scale

    height: vm.hasNext ? row.height : status.height

    Text {
        id: status
        objectName: "statusText"
        width: line.width
        visible: !line.vm.hasNext
        text: line.vm.statusText
        font: Theme.ft(20 * line.s)
        color: Theme.text
        wrapMode: Text.WordWrap
    }

    // Wraps when narrow; the four texts stand on a common bottom line.
    Flow {
        id: row
        width: line.width
        visible: line.vm.hasNext
        spacing: 14 * line.s
        readonly property real rowHeight: Math.max(label.implicitHeight, name.implicitHeight)

        Item {
            width: label.implicitWidth
            height: row.rowHeight
            Text {
                id: label
                anchors.bottom: parent.bottom
                text: "Waktu seterusnya"
                font: Theme.ft(22 * line.s)
                color: Theme.muted(0.8)
            }
        }
        Item {
            width: name.implicitWidth
            height: row.rowHeight
            Text {
                id: name
                objectName: "nextName"
                anchors.bottom: parent.bottom
                text: line.vm.nextName
                font: Theme.sg(34 * line.s)
                color: Theme.gold
            }
        }
        Item {
            width: within.implicitWidth
            height: row.rowHeight
            Text {
                id: within
                anchors.bottom: parent.bottom
                text: "dalam"
                font: Theme.ft(22 * line.s)
                color: Theme.muted(0.8)
            }
        }
        Item {
            width: countdown.implicitWidth
            height: row.rowHeight
            Text {
                id: countdown
                objectName: "countdownText"
                anchors.bottom: parent.bottom
                text: line.vm.countdownText
                font: Theme.sg(34 * line.s)
                color: Theme.text
            }
        }
    }
}
