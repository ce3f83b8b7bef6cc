import QtQuick
import Zentari

// Arabic or Jawi text: Noto Naskh Arabic, medium weight. The script is laid
// out right to left by the text engine; the paragraph is right-aligned in its
// box whatever the direction of the surrounding layout.
Text {
    property real size: 32

    font: Theme.arab(size)
    color: Theme.text
    textFormat: Text.PlainText
    horizontalAlignment: Text.AlignRight
    // Mirroring would flip the alignment above to the left.
    LayoutMirroring.enabled: false
}
