import QtQuick
import Zentari

// The network symbol and what the connection means for the shown times.
Row {
    id: line

    required property HomeViewModel vm
    property real maximumWidth: 600
    readonly property real s: vm.scale

    spacing: 8 * s

    Icon {
        objectName: "connectionIcon"
        anchors.verticalCenter: parent.verticalCenter
        name: line.vm.online ? "wifi" : "wifi-off"
        size: 18 * line.s
        opacity: 0.75
    }
    Text {
        objectName: "connectionText"
        anchors.verticalCenter: parent.verticalCenter
        width: Math.min(implicitWidth, Math.max(0, line.maximumWidth - 18 * line.s - line.spacing))
        text: line.vm.connectionText
        font: Theme.ft(15 * line.s)
        color: Theme.muted(0.75)
        elide: Text.ElideRight
        maximumLineCount: 1
    }
}
