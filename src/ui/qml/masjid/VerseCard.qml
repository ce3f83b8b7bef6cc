import QtQuick
import Zentari

// The verse of the day: the Arabic text and its Malay meaning with the
// reference, under the slide area.
BoardPanel {
    id: card

    objectName: "verseCard"

    required property MasjidViewModel vm
    required property real s

    radius: 16 * s
    implicitHeight: content.height + 36 * s
    height: implicitHeight

    Column {
        id: content
        x: 24 * card.s
        y: 18 * card.s
        width: card.width - 48 * card.s
        spacing: 6 * card.s

        BoardArabic {
            objectName: "verseArabic"
            width: parent.width
            horizontalAlignment: Text.AlignRight
            text: card.vm.verseArabic
            size: 28 * card.s
            color: card.vm.accent
            wrapMode: Text.WordWrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
        Text {
            objectName: "verseLine"
            width: parent.width
            text: card.vm.verseLine
            font: Theme.ft(17 * card.s)
            color: Theme.muted(0.8)
            wrapMode: Text.WordWrap
            maximumLineCount: 2
            elide: Text.ElideRight
            textFormat: Text.PlainText
        }
    }
}
