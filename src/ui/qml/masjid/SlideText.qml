import QtQuick
import Zentari

// A text slide: label pill, title, subtitle and detail at the bottom left,
// on a dark blue-grey tinted with the accent colour.
Rectangle {
    id: root

    required property MasjidViewModel vm
    required property real s
    required property var slide

    color: "#102338"

    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(root.vm.accent.r, root.vm.accent.g, root.vm.accent.b, 0.10)
    }

    Column {
        id: content
        x: 44 * root.s
        width: root.width - 88 * root.s
        y: root.height - 64 * root.s - height
        // In an area too short for it, nothing rather than a cut pill or title.
        visible: y >= 44 * root.s

        Rectangle {
            objectName: "slidePill"
            visible: (root.slide.label || "") !== ""
            width: labelText.implicitWidth + 36 * root.s
            height: labelText.implicitHeight + 14 * root.s
            radius: height / 2
            color: root.vm.accent

            Text {
                id: labelText
                objectName: "slideLabel"
                anchors.centerIn: parent
                text: root.slide.label || ""
                font: Theme.ft(15 * root.s, Font.Bold, 1.0 * root.s)
                color: Theme.textOnGold
            }
        }
        Text {
            objectName: "slideTitle"
            width: parent.width
            topPadding: 16 * root.s
            visible: text !== ""
            text: root.slide.title || ""
            font: Theme.sg(52 * root.s, Font.Bold)
            color: Theme.text
            lineHeightMode: Text.FixedHeight
            lineHeight: 1.1 * 52 * root.s
            wrapMode: Text.WordWrap
            maximumLineCount: 3
            elide: Text.ElideRight
            textFormat: Text.PlainText
        }
        Text {
            objectName: "slideSubtitle"
            width: parent.width
            topPadding: 14 * root.s
            visible: text !== ""
            text: root.slide.subtitle || ""
            font: Theme.ft(22 * root.s)
            color: Theme.muted(0.85)
            wrapMode: Text.WordWrap
            textFormat: Text.PlainText
        }
        Text {
            objectName: "slideDetail"
            width: parent.width
            topPadding: 8 * root.s
            visible: text !== ""
            text: root.slide.detail || ""
            font: Theme.ft(20 * root.s)
            color: Theme.muted(0.7)
            wrapMode: Text.WordWrap
            textFormat: Text.PlainText
        }
    }
}
