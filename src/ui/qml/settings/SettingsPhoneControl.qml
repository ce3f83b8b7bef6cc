import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zentari

// "KAWALAN DARI TELEFON": how a phone reaches this display's panel (QR code
// and address), the PIN, and the display's role as main or duplicate.
ColumnLayout {
    id: section

    required property SettingsViewModel vm

    objectName: "phoneSection"
    spacing: 10

    SettingsSectionLabel { text: "KAWALAN DARI TELEFON" }

    SettingsBox {
        Layout.fillWidth: true

        GridLayout {
            id: grid

            width: parent.width
            // Side by side when there is room for the QR code and the text.
            columns: width >= 500 ? 2 : 1
            columnSpacing: 24
            rowSpacing: 16

            Rectangle {
                Layout.alignment: Qt.AlignTop | (grid.columns === 1 ? Qt.AlignHCenter : Qt.AlignLeft)
                implicitWidth: 150 + 2 * 10
                implicitHeight: implicitWidth
                radius: 8
                color: "white"

                QrCodeItem {
                    objectName: "qrCode"
                    anchors.centerIn: parent
                    width: 150
                    height: 150
                    text: section.vm.qrText
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                Layout.maximumWidth: 420
                spacing: 10

                Text {
                    Layout.fillWidth: true
                    text: "Imbas kod QR dengan telefon yang disambung ke Wi-Fi yang sama, atau buka alamat ini dalam pelayar:"
                    font: Theme.ft(15)
                    color: Theme.muted(0.8)
                    wrapMode: Text.Wrap
                }

                SettingsSelectableText {
                    objectName: "panelUrlText"
                    Layout.fillWidth: true
                    text: section.vm.panelUrl
                    font: Theme.sg(26)
                    color: Theme.gold
                    wrapMode: TextEdit.WrapAnywhere
                }

                Text {
                    objectName: "otherAddressesText"
                    Layout.fillWidth: true
                    visible: section.vm.chipsVisible
                    text: "Tidak dapat dibuka? Cuba alamat lain:"
                    font: Theme.ft(14)
                    color: Theme.muted(0.7)
                    wrapMode: Text.Wrap
                }
                Flow {
                    Layout.fillWidth: true
                    visible: section.vm.chipsVisible
                    spacing: 8

                    Repeater {
                        model: section.vm.urlChips
                        delegate: SettingsChip {
                            required property string modelData
                            required property int index
                            objectName: "urlChip" + index
                            text: modelData
                            selected: index === section.vm.urlIndex
                            onClicked: section.vm.selectUrl(index)
                        }
                    }
                }

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8

                    Text {
                        text: "PIN: "
                        font: Theme.ft(17, Font.Medium)
                        color: Theme.text
                    }
                    SettingsSelectableText {
                        objectName: "pinText"
                        text: section.vm.pinText
                        font: Theme.sg(22, Font.DemiBold, 2)
                        wrapMode: TextEdit.NoWrap
                    }
                    Item { Layout.fillWidth: true }
                    SettingsButton {
                        objectName: "newPinButton"
                        text: "Tukar PIN"
                        flat: true
                        onClicked: section.vm.newPin()
                    }
                }

                Text {
                    objectName: "startErrorText"
                    Layout.fillWidth: true
                    visible: section.vm.startErrorVisible
                    text: section.vm.startErrorText
                    font: Theme.ft(14, Font.Medium)
                    color: "#FFB74D"
                    wrapMode: Text.Wrap
                }

                SettingsButton {
                    objectName: "openPanelButton"
                    text: "Buka panel di peranti ini"
                    icon.source: "qrc:/qt/qml/Zentari/icons/settings-open-in-browser.svg"
                    onClicked: section.vm.openPanel()
                }
            }
        }
    }

    Text {
        Layout.fillWidth: true
        Layout.topMargin: 8
        text: "Peranan TV ini"
        font: Theme.ft(16, Font.DemiBold)
        color: Theme.text
    }

    SettingsRadio {
        objectName: "roleUtama"
        Layout.fillWidth: true
        text: "TV utama"
        subtitle: "Kandungan diurus melalui panel TV ini."
        checked: section.vm.role === "utama"
        onClicked: section.vm.setRole("utama")
    }
    SettingsRadio {
        objectName: "rolePendua"
        Layout.fillWidth: true
        text: "TV pendua"
        subtitle: "Salin kandungan daripada TV utama setiap minit."
        checked: section.vm.role === "pendua"
        onClicked: section.vm.setRole("pendua")
    }

    ColumnLayout {
        objectName: "duplicateFields"
        Layout.fillWidth: true
        Layout.leftMargin: 12
        visible: section.vm.duplicateFieldsVisible
        spacing: 6

        Text {
            text: "Alamat IP TV utama"
            font: Theme.ft(14, Font.Medium)
            color: Theme.muted(0.8)
        }
        TextField {
            objectName: "masterHostField"
            Layout.fillWidth: true
            Layout.maximumWidth: 420
            placeholderText: "cth. 192.168.1.20"
            inputMethodHints: Qt.ImhUrlCharactersOnly | Qt.ImhNoAutoUppercase
            text: section.vm.hostText
            onTextEdited: section.vm.hostText = text
        }

        Text {
            Layout.topMargin: 6
            text: "PIN TV utama"
            font: Theme.ft(14, Font.Medium)
            color: Theme.muted(0.8)
        }
        TextField {
            objectName: "masterPinField"
            Layout.fillWidth: true
            Layout.maximumWidth: 420
            inputMethodHints: Qt.ImhDigitsOnly
            echoMode: TextInput.Normal
            text: section.vm.masterPinText
            onTextEdited: section.vm.masterPinText = text
        }

        Text {
            objectName: "syncStatusText"
            Layout.fillWidth: true
            Layout.topMargin: 4
            visible: section.vm.syncStatusVisible
            text: section.vm.syncStatusText
            font: Theme.ft(15, Font.Medium)
            color: Theme.gold
            wrapMode: Text.Wrap
        }
    }
}
