import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zentari

// "PAPARAN": clock format, launch at login and the sound test.
ColumnLayout {
    id: section

    required property SettingsViewModel vm

    objectName: "displaySection"
    spacing: 2

    SettingsSectionLabel { text: "PAPARAN" }

    SettingsSwitch {
        objectName: "use12hSwitch"
        Layout.fillWidth: true
        text: "Format 12 jam"
        checked: section.vm.use12h
        onToggled: section.vm.setUse12h(checked)
    }
    SettingsSwitch {
        objectName: "autostartSwitch"
        Layout.fillWidth: true
        text: "Buka automatik bila Windows bermula"
        checked: section.vm.autostart
        onToggled: section.vm.setAutostart(checked)
    }

    ItemDelegate {
        id: soundTest

        objectName: "testSoundEntry"
        Layout.fillWidth: true
        text: "Uji bunyi azan / beep"
        onClicked: section.vm.testSound()

        contentItem: RowLayout {
            spacing: 14
            Icon {
                name: "settings-speaker"
                size: 24
            }
            Column {
                Layout.fillWidth: true
                spacing: 2
                Text {
                    width: parent.width
                    text: soundTest.text
                    font: Theme.ft(17, Font.Medium)
                    color: Theme.text
                    wrapMode: Text.Wrap
                }
                Text {
                    width: parent.width
                    text: "Fail azan dan beep ditetapkan melalui panel (Mod Masjid)."
                    font: Theme.ft(14)
                    color: Theme.muted(0.65)
                    wrapMode: Text.Wrap
                }
            }
        }
    }

    Text {
        objectName: "shortcutHint"
        Layout.fillWidth: true
        Layout.topMargin: 8
        leftPadding: 16
        text: "Pintasan: F11 skrin penuh · Esc keluar skrin penuh · S tetapan"
        font: Theme.ft(14)
        color: Theme.muted(0.6)
        wrapMode: Text.Wrap
    }
}
