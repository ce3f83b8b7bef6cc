import QtQuick
import QtQuick.Layouts
import Zentari

// "PERIHAL": version, credit, contacts and where the prayer times come from.
ColumnLayout {
    id: section

    required property SettingsViewModel vm

    objectName: "aboutSection"
    spacing: 10

    SettingsSectionLabel { text: "PERIHAL" }

    SettingsBox {
        Layout.fillWidth: true

        ColumnLayout {
            width: parent.width
            spacing: 10

            Text {
                objectName: "aboutVersion"
                Layout.fillWidth: true
                text: section.vm.versionText
                font: Theme.sg(20)
                color: Theme.text
            }
            Text {
                objectName: "aboutCredit"
                Layout.fillWidth: true
                text: section.vm.creditText
                font: Theme.ft(15)
                color: Theme.muted(0.75)
                wrapMode: Text.Wrap
            }

            Repeater {
                model: [
                    { icon: "settings-mail", text: section.vm.emailText, name: "aboutEmail" },
                    { icon: "settings-phone", text: section.vm.phoneText, name: "aboutPhone" }
                ]
                delegate: RowLayout {
                    required property var modelData
                    Layout.fillWidth: true
                    spacing: 12
                    Icon {
                        Layout.alignment: Qt.AlignVCenter
                        name: modelData.icon
                        size: 20
                        opacity: 0.85
                    }
                    SettingsSelectableText {
                        objectName: modelData.name
                        Layout.fillWidth: true
                        Layout.alignment: Qt.AlignVCenter
                        text: modelData.text
                        wrapMode: TextEdit.NoWrap
                    }
                }
            }

            Text {
                objectName: "aboutSource"
                Layout.fillWidth: true
                Layout.topMargin: 4
                text: section.vm.sourceText
                font: Theme.ft(14)
                color: Theme.muted(0.6)
                wrapMode: Text.Wrap
            }
        }
    }
}
