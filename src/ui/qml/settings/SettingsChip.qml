import QtQuick
import QtQuick.Controls
import Zentari

// A choice chip: a rounded label, outlined in gold when selected.
AbstractButton {
    id: chip

    property bool selected: false

    implicitWidth: label.implicitWidth + 28
    implicitHeight: 34
    hoverEnabled: true
    Accessible.role: Accessible.RadioButton
    Accessible.name: text

    background: Rectangle {
        radius: height / 2
        color: chip.selected ? Qt.rgba(Theme.gold.r, Theme.gold.g, Theme.gold.b, 0.18)
                             : (chip.hovered ? Theme.white(0.08) : "transparent")
        border.width: 1
        border.color: chip.selected ? Theme.gold : Theme.white(0.3)
    }
    contentItem: Text {
        id: label
        text: chip.text
        font: Theme.ft(15, chip.selected ? Font.DemiBold : Font.Normal)
        color: chip.selected ? Theme.gold : Theme.text
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}
