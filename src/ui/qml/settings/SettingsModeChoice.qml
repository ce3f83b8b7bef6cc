import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zentari

// The two-way display mode choice: home or mosque.
Rectangle {
    id: choice

    property string mode
    signal chosen(string mode)

    implicitHeight: 56
    radius: 12
    color: "transparent"
    border.width: 1
    border.color: Theme.white(0.22)

    RowLayout {
        anchors.fill: parent
        anchors.margins: 4
        spacing: 4

        Repeater {
            model: [
                { value: "rumah", title: "Rumah", icon: "settings-house" },
                { value: "masjid", title: "Masjid / Surau", icon: "settings-mosque" }
            ]
            delegate: AbstractButton {
                id: segment

                required property var modelData
                readonly property bool selected: choice.mode === modelData.value

                objectName: "mode_" + modelData.value
                Layout.fillWidth: true
                Layout.fillHeight: true
                text: modelData.title
                checkable: false
                hoverEnabled: true
                Accessible.role: Accessible.RadioButton
                Accessible.checked: selected
                onClicked: choice.chosen(modelData.value)

                background: Rectangle {
                    radius: 9
                    color: segment.selected ? Qt.rgba(Theme.gold.r, Theme.gold.g, Theme.gold.b, 0.2)
                                            : (segment.hovered ? Theme.white(0.06) : "transparent")
                    border.width: segment.selected ? 1 : 0
                    border.color: Theme.gold
                }
                contentItem: Item {
                    Row {
                        anchors.centerIn: parent
                        spacing: 10
                        Icon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: segment.modelData.icon
                            size: 22
                            opacity: segment.selected ? 1 : 0.7
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: segment.text
                            font: Theme.ft(17, segment.selected ? Font.DemiBold : Font.Normal)
                            color: segment.selected ? Theme.gold : Theme.text
                        }
                    }
                }
            }
        }
    }
}
