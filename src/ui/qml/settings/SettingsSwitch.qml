import QtQuick
import QtQuick.Controls
import Zentari

// A setting that is on or off: its label on the left, the switch on the
// right. The switch is drawn here without a shadow effect, so it shows with
// every scene graph backend.
SwitchDelegate {
    id: control

    font.family: Theme.bodyFamily
    font.pixelSize: 17
    font.weight: Font.Medium

    indicator: Item {
        implicitWidth: 44
        implicitHeight: 28
        x: control.width - width - control.rightPadding
        y: control.topPadding + (control.availableHeight - height) / 2

        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width
            height: 16
            radius: height / 2
            color: control.checked ? Qt.rgba(Theme.gold.r, Theme.gold.g, Theme.gold.b, 0.5) : Theme.white(0.22)
        }
        Rectangle {
            width: 24
            height: 24
            radius: width / 2
            anchors.verticalCenter: parent.verticalCenter
            x: control.checked ? parent.width - width : 0
            color: control.checked ? Theme.gold : "#C9CCCB"
            border.width: 1
            border.color: Theme.dark(0.3)
            Behavior on x { NumberAnimation { duration: 150 } }
        }
    }
}
