import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import Zentari

// A button of the settings page: labelled as written (the style would set it
// in capitals) and drawn without a shadow effect, so it shows with every
// scene graph backend. `highlighted` is the gold main action, `flat` a quiet one.
Button {
    id: control

    font.family: Theme.bodyFamily
    font.pixelSize: 15
    font.weight: Font.DemiBold
    font.capitalization: Font.MixedCase
    icon.width: 20
    icon.height: 20
    leftPadding: 16
    rightPadding: 18
    icon.color: highlighted ? Theme.textOnGold : Theme.text

    contentItem: IconLabel {
        spacing: control.spacing
        mirrored: control.mirrored
        display: control.display
        icon: control.icon
        text: control.text
        font: control.font
        color: control.icon.color
        opacity: control.enabled ? 1 : 0.5
    }

    background: Rectangle {
        implicitWidth: 64
        implicitHeight: 40
        radius: 8
        opacity: control.enabled ? 1 : 0.5
        color: control.highlighted ? (control.down ? Qt.darker(Theme.gold, 1.2) : Theme.gold)
             : control.flat ? (control.down ? Theme.white(0.14) : control.hovered ? Theme.white(0.07) : "transparent")
             : (control.down ? Theme.white(0.18) : control.hovered ? Theme.white(0.12) : Theme.white(0.07))
        border.width: control.highlighted || control.flat ? 0 : 1
        border.color: Theme.white(0.18)
    }
}
