import QtQuick
import Zentari

// The active zone in a pill, cut with an ellipsis when too long.
Rectangle {
    id: pill

    required property HomeViewModel vm
    property real maximumWidth: 600
    readonly property real s: vm.scale
    readonly property real padX: 16 * s
    readonly property real padY: 9 * s

    width: Math.min(maximumWidth, row.implicitWidth + 2 * padX)
    height: row.implicitHeight + 2 * padY
    radius: height / 2
    color: Theme.dark(0.45)
    border.width: 1
    border.color: Theme.white(0.14)

    Row {
        id: row
        x: pill.padX
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8 * pill.s

        Icon {
            anchors.verticalCenter: parent.verticalCenter
            name: "location"
            size: 20 * pill.s
        }
        Text {
            objectName: "zoneText"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, pill.maximumWidth - 2 * pill.padX - 20 * pill.s - row.spacing)
            text: pill.vm.zoneText
            font: Theme.ft(18 * pill.s)
            color: Theme.text
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }
}
