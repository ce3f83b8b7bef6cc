import QtQuick
import Zentari

// From the azan to the iqamah: the prayer's name, a large countdown, the
// progress towards the iqamah and two reminders to the congregation.
Rectangle {
    id: panel

    objectName: "iqamahPanel"

    required property MasjidViewModel vm
    readonly property real s: vm.scale

    color: "#0F241D"

    // Top line: the mosque's name and the time.
    Text {
        objectName: "iqamahMosqueName"
        x: 56 * panel.s
        y: 40 * panel.s
        width: clock.x - x - 24 * panel.s
        text: panel.vm.mosqueName
        font: Theme.ft(20 * panel.s)
        color: Theme.muted(0.7)
        elide: Text.ElideRight
        maximumLineCount: 1
        textFormat: Text.PlainText
    }
    Text {
        id: clock
        objectName: "iqamahClock"
        x: panel.width - 56 * panel.s - width
        y: 40 * panel.s
        text: panel.vm.clockWithSuffix
        font: Theme.sg(20 * panel.s)
        color: Theme.muted(0.7)
    }

    Item {
        id: centre
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: clock.bottom
        anchors.bottom: chips.top
        anchors.leftMargin: 56 * panel.s
        anchors.rightMargin: 56 * panel.s

        Column {
            anchors.centerIn: parent
            width: parent.width

            // The name and its Jawi spelling on one baseline.
            Item {
                anchors.horizontalCenter: parent.horizontalCenter
                width: jawi.visible ? jawi.x + jawi.width : title.width
                height: Math.max(title.height, jawi.visible ? jawi.height : 0)

                Text {
                    id: title
                    objectName: "iqamahTitle"
                    anchors.verticalCenter: parent.verticalCenter
                    text: panel.vm.iqamahTitle
                    font: Theme.sg(48 * panel.s, Font.Bold, 4 * panel.s)
                    color: panel.vm.accent
                }
                BoardArabic {
                    id: jawi
                    objectName: "iqamahJawi"
                    anchors.left: title.right
                    anchors.leftMargin: 20 * panel.s
                    anchors.baseline: title.baseline
                    visible: text !== ""
                    text: panel.vm.iqamahJawi
                    size: 44 * panel.s
                    color: panel.vm.accent
                }
            }
            Text {
                objectName: "iqamahLead"
                anchors.horizontalCenter: parent.horizontalCenter
                topPadding: 14 * panel.s
                text: "Iqamah dalam"
                font: Theme.ft(30 * panel.s)
                color: Theme.muted(0.85)
            }
            Text {
                objectName: "iqamahCountdown"
                width: parent.width
                height: 1.05 * 240 * panel.s
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                text: panel.vm.iqamahCountdown
                font: Theme.sg(240 * panel.s, Font.Bold, -4 * panel.s)
                color: Theme.text
                // Shrinks on a narrow screen, never grows.
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 12
            }
            Item {
                width: parent.width
                height: 10 * panel.s
            }
            Rectangle {
                objectName: "iqamahProgress"
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(720 * panel.s, parent.width)
                height: 10 * panel.s
                radius: 6 * panel.s
                color: Theme.white(0.15)

                Rectangle {
                    objectName: "iqamahProgressFill"
                    width: parent.width * Math.max(0, Math.min(1, panel.vm.iqamahProgress))
                    height: parent.height
                    radius: parent.radius
                    color: panel.vm.accent
                    visible: width > 0
                }
            }
        }
    }

    component Chip: Rectangle {
        id: chip

        property string icon
        property alias text: label.text
        property real s: 1

        width: row.width + 48 * s
        height: row.height + 28 * s
        radius: 16 * s
        color: Qt.rgba(0, 0, 0, 0.3)
        border.width: 1
        border.color: Theme.white(0.12)

        Row {
            id: row
            anchors.centerIn: parent
            spacing: 14 * chip.s

            Image {
                anchors.verticalCenter: parent.verticalCenter
                width: 30 * chip.s
                height: width
                source: "qrc:/qt/qml/Zentari/icons/masjid-" + chip.icon + ".svg"
                sourceSize: Qt.size(Math.ceil(width), Math.ceil(height))
            }
            Text {
                id: label
                objectName: "chipText"
                anchors.verticalCenter: parent.verticalCenter
                font: Theme.ft(24 * chip.s)
                color: Theme.text
            }
        }
    }

    // Side by side when they fit, else one above the other, centred.
    Grid {
        id: chips
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 40 * panel.s
        columns: phone.width + 24 * panel.s + lines.width <= panel.width - 112 * panel.s ? 2 : 1
        columnSpacing: 24 * panel.s
        rowSpacing: 12 * panel.s
        horizontalItemAlignment: Grid.AlignHCenter

        Chip {
            id: phone
            objectName: "chipPhone"
            s: panel.s
            icon: "phone-off"
            text: "Senyapkan telefon bimbit"
        }
        Chip {
            id: lines
            objectName: "chipSaf"
            s: panel.s
            icon: "lines"
            text: "Luruskan dan rapatkan saf"
        }
    }
}
