import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zentari

// The device's own settings, as a full page over the display. Everything is
// edited on a copy held by the view model; only "Simpan" hands it over.
FocusScope {
    id: page

    objectName: "settingsScreen"

    // Left: "Batal", the close button, or a successful save.
    signal closed()

    readonly property alias viewModel: vm
    readonly property real margin: width < 600 ? 16 : 32

    Material.theme: Material.Dark
    Material.accent: Theme.gold
    Material.primary: Theme.gold
    Material.foreground: Theme.text
    Material.background: Theme.base

    SettingsViewModel {
        id: vm
        app: UiContext.app
        onSaved: page.closed()
        onNotice: (text) => snackbar.show(text)
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.base
    }

    Flickable {
        id: flick

        objectName: "settingsFlick"
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 2 * page.margin
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column

            x: Math.round((flick.width - width) / 2)
            y: page.margin
            width: Math.min(760, flick.width - 2 * page.margin)
            spacing: 10

            RowLayout {
                Layout.fillWidth: true

                Text {
                    objectName: "settingsTitle"
                    Layout.fillWidth: true
                    text: "Tetapan"
                    font: Theme.sg(34)
                    color: Theme.text
                }
                RoundIconButton {
                    objectName: "closeButton"
                    iconName: "settings-close"
                    label: "Tutup tanpa simpan"
                    diameter: 44
                    onClicked: page.closed()
                }
            }

            SettingsSectionLabel { text: "MOD PAPARAN" }
            SettingsModeChoice {
                Layout.fillWidth: true
                mode: vm.mode
                onChosen: (mode) => vm.setMode(mode)
            }

            SettingsPhoneControl {
                Layout.fillWidth: true
                visible: vm.phoneSectionVisible
                vm: page.viewModel
            }

            SettingsLocation {
                Layout.fillWidth: true
                vm: page.viewModel
            }

            SettingsPictures {
                Layout.fillWidth: true
                visible: vm.picturesSectionVisible
                vm: page.viewModel
            }

            SettingsDisplay {
                Layout.fillWidth: true
                vm: page.viewModel
            }

            SettingsAbout {
                Layout.fillWidth: true
                vm: page.viewModel
            }

            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: 16
                spacing: 12

                Item { Layout.fillWidth: true }
                SettingsButton {
                    objectName: "cancelButton"
                    text: "Batal"
                    flat: true
                    onClicked: page.closed()
                }
                SettingsButton {
                    objectName: "saveButton"
                    text: "Simpan"
                    highlighted: true
                    enabled: !vm.saving
                    onClicked: vm.save()
                }
            }
        }
    }

    SettingsSnackbar {
        id: snackbar
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24
        maxWidth: Math.min(680, page.width - 2 * page.margin)
    }
}
