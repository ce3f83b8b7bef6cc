import QtQuick
import Zentari

// The prayer in progress: a dimmed screen with the time, and which prayer is
// being performed. No accent colour, nothing bright.
Rectangle {
    id: panel

    objectName: "solatPanel"

    required property MasjidViewModel vm
    readonly property real s: vm.scale

    color: "#040605"

    Text {
        objectName: "solatClock"
        x: panel.width - 48 * panel.s - width
        y: 36 * panel.s
        text: panel.vm.clockText
        font: Theme.sg(22 * panel.s)
        color: "#5E5A54"
    }

    Column {
        anchors.centerIn: parent
        width: parent.width - 96 * panel.s

        Image {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 44 * panel.s
            height: width
            source: panel.vm.tintedIcon("mosque", "#9A958C")
            sourceSize: Qt.size(Math.ceil(width), Math.ceil(height))
        }
        Text {
            objectName: "solatLine"
            width: parent.width
            topPadding: 16 * panel.s
            horizontalAlignment: Text.AlignHCenter
            text: panel.vm.solatLine
            font: Theme.ft(30 * panel.s, Font.Medium)
            color: "#9A958C"
            wrapMode: Text.WordWrap
        }
        Text {
            objectName: "solatHint"
            width: parent.width
            topPadding: 10 * panel.s
            horizontalAlignment: Text.AlignHCenter
            text: "Sila senyapkan telefon bimbit"
            font: Theme.ft(20 * panel.s)
            color: "#6F6A62"
        }
    }
}
