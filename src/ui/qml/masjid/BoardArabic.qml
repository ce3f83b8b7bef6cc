import QtQuick
import Zentari

// Arabic and Jawi text of the board: Noto Naskh Arabic, medium weight. The
// text runs right to left by its own script; callers choose the alignment.
Text {
    property real size: 20

    font: Theme.arab(size)
    color: Theme.text
    textFormat: Text.PlainText
}
