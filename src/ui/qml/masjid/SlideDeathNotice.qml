import QtQuick
import Zentari

// A death notice: the istirja', the heading, the name of the deceased and
// the details, centred on a dark neutral background without accent tint.
Rectangle {
    id: root

    required property MasjidViewModel vm
    required property real s
    required property var slide

    color: "#1B1C1E"

    Column {
        x: 44 * root.s
        width: root.width - 88 * root.s
        anchors.verticalCenter: parent.verticalCenter
        // In an area too short for it, nothing rather than cut lines.
        visible: height + 88 * root.s <= root.height

        BoardArabic {
            objectName: "slideIstirja"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: root.vm.innaLillah
            size: 34 * root.s
            color: root.vm.accent
            wrapMode: Text.WordWrap
        }
        Text {
            objectName: "slideLabel"
            width: parent.width
            topPadding: 18 * root.s
            horizontalAlignment: Text.AlignHCenter
            text: root.slide.label || ""
            font: Theme.ft(16 * root.s, Font.Bold, 1.4 * root.s)
            color: Theme.muted(0.7)
            wrapMode: Text.WordWrap
            textFormat: Text.PlainText
        }
        Text {
            objectName: "slideTitle"
            width: parent.width
            topPadding: 12 * root.s
            horizontalAlignment: Text.AlignHCenter
            visible: text !== ""
            text: root.slide.title || ""
            font: Theme.sg(46 * root.s, Font.Bold)
            color: Theme.text
            wrapMode: Text.WordWrap
            textFormat: Text.PlainText
        }
        Text {
            objectName: "slideSubtitle"
            width: parent.width
            topPadding: 10 * root.s
            horizontalAlignment: Text.AlignHCenter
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
            topPadding: 6 * root.s
            horizontalAlignment: Text.AlignHCenter
            visible: text !== ""
            text: root.slide.detail || ""
            font: Theme.ft(20 * root.s)
            color: Theme.muted(0.7)
            wrapMode: Text.WordWrap
            textFormat: Text.PlainText
        }
        Text {
            objectName: "slideFatihah"
            width: parent.width
            topPadding: 18 * root.s
            horizontalAlignment: Text.AlignHCenter
            text: "Al-Fatihah"
            font: Theme.ft(18 * root.s)
            color: root.vm.accent
        }
    }
}
