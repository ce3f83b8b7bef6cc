import QtQuick
import Zentari

// The night rest: a black screen with only a dim clock in the corner.
Rectangle {
    id: panel

    objectName: "restPanel"

    required property MasjidViewModel vm
    readonly property real s: vm.scale

    color: "black"

    Text {
        objectName: "restClock"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.rightMargin: 32 * panel.s
        anchors.bottomMargin: 32 * panel.s
        text: panel.vm.clockText
        font: Theme.sg(18 * panel.s)
        color: "#333333"
    }
}
