import QtQuick
import Zentari

// Donations and the duty imam: the QR picture on a white tile, the
// "Infaq & derma" block with last Friday's collection, and the imam's name.
BoardPanel {
    id: card

    objectName: "sideCard"

    required property MasjidViewModel vm
    required property real s

    readonly property bool hasQr: vm.qrSource.toString() !== ""

    radius: 20 * s
    clip: true

    Row {
        x: 20 * card.s
        width: card.width - 40 * card.s
        anchors.verticalCenter: parent.verticalCenter
        spacing: 20 * card.s

        Rectangle {
            objectName: "qrTile"
            visible: card.hasQr
            anchors.verticalCenter: parent.verticalCenter
            width: 130 * card.s
            height: width
            radius: 12 * card.s
            color: "white"

            Image {
                objectName: "qrImage"
                anchors.fill: parent
                anchors.margins: 6 * card.s
                source: card.vm.qrSource
                sourceSize: Qt.size(Math.ceil(width), Math.ceil(height))
                fillMode: Image.PreserveAspectFit
                cache: true
                // A QR code is sharper without smoothing.
                smooth: false
            }
        }

        Column {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - (card.hasQr ? 130 * card.s + parent.spacing : 0)

            Text {
                objectName: "infaqTitle"
                width: parent.width
                visible: card.vm.sideInfaq
                text: "Infaq & derma"
                font: Theme.ft(20 * card.s, Font.Bold)
                color: Theme.text
                elide: Text.ElideRight
                textFormat: Text.PlainText
            }
            Text {
                objectName: "qrHint"
                width: parent.width
                visible: card.hasQr
                text: "Imbas dengan mana-mana aplikasi bank"
                font: Theme.ft(16 * card.s)
                color: Theme.muted(0.75)
                wrapMode: Text.WordWrap
            }
            Row {
                visible: card.vm.tabung !== ""
                width: parent.width

                Text {
                    id: tabungLabel
                    text: "Tabung Jumaat lalu: "
                    font: Theme.ft(16 * card.s)
                    color: Theme.muted(0.75)
                }
                Text {
                    objectName: "tabungValue"
                    width: parent.width - tabungLabel.width
                    anchors.baseline: tabungLabel.baseline
                    text: card.vm.tabung
                    font: Theme.ft(16 * card.s, Font.Bold)
                    color: card.vm.accent
                    elide: Text.ElideRight
                    textFormat: Text.PlainText
                }
            }
            Text {
                objectName: "imamLabel"
                width: parent.width
                visible: card.vm.imam !== ""
                topPadding: card.vm.sideInfaq ? 10 * card.s : 0
                text: "Imam bertugas"
                font: Theme.ft(14 * card.s, Font.Bold, 1.0 * card.s)
                color: Theme.muted(0.6)
            }
            Text {
                objectName: "imamName"
                width: parent.width
                visible: card.vm.imam !== ""
                text: card.vm.imam
                font: Theme.ft(19 * card.s, Font.DemiBold)
                color: Theme.text
                wrapMode: Text.WordWrap
                maximumLineCount: 2
                elide: Text.ElideRight
                textFormat: Text.PlainText
            }
        }
    }
}
