import QtQuick
import QtQuick.Controls
import Zentari

// A round button with an icon; its label is the tooltip and the accessible name.
AbstractButton {
    id: button

    property string iconName
    property string label
    property real diameter: 48

    implicitWidth: diameter
    implicitHeight: diameter
    hoverEnabled: true
    focusPolicy: Qt.NoFocus   // keyboard focus stays with the screen's shortcuts
    Accessible.name: label
    Accessible.role: Accessible.Button

    ToolTip.visible: hovered && label !== ""
    ToolTip.text: label
    ToolTip.delay: 400

    background: Rectangle {
        radius: width / 2
        color: button.pressed ? Theme.dark(0.95) : Theme.dark(0.8)
        border.width: 1
        border.color: button.hovered ? Theme.white(0.4) : Theme.white(0.2)
        Behavior on border.color { ColorAnimation { duration: 150 } }
    }
    contentItem: Item {
        Icon {
            anchors.centerIn: parent
            name: button.iconName
            size: button.diameter * 0.46
        }
    }
}
