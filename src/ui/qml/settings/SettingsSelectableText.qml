import QtQuick
import Zentari

// Read-only text that can be selected and copied (addresses, the PIN, contacts).
TextEdit {
    readOnly: true
    selectByMouse: true
    activeFocusOnPress: false
    textFormat: TextEdit.PlainText
    wrapMode: TextEdit.Wrap
    color: Theme.text
    selectionColor: Theme.gold
    selectedTextColor: Theme.textOnGold
    font: Theme.ft(16)
}
