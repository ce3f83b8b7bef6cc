import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts
import Zentari

// "GAMBAR LATAR": the home slideshow's pictures, folder and interval.
ColumnLayout {
    id: section

    required property SettingsViewModel vm

    objectName: "picturesSection"
    spacing: 10

    SettingsSectionLabel { text: "GAMBAR LATAR" }

    Text {
        objectName: "pictureSummary"
        Layout.fillWidth: true
        text: section.vm.pictureSummary
        font: Theme.ft(16)
        color: Theme.text
        wrapMode: Text.Wrap
    }

    Flow {
        Layout.fillWidth: true
        spacing: 10

        SettingsButton {
            objectName: "addImagesButton"
            text: "Tambah gambar"
            icon.source: "qrc:/qt/qml/Zentari/icons/settings-add-photo.svg"
            onClicked: fileDialog.open()
        }
        SettingsButton {
            objectName: "pickFolderButton"
            text: "Pilih folder"
            icon.source: "qrc:/qt/qml/Zentari/icons/settings-folder.svg"
            onClicked: folderDialog.open()
        }
        SettingsButton {
            objectName: "clearImagesButton"
            text: "Kosongkan"
            flat: true
            onClicked: section.vm.clearImages()
        }
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 12

        Text {
            text: "Tukar gambar setiap"
            font: Theme.ft(16)
            color: Theme.text
        }
        Slider {
            id: slider

            objectName: "intervalSlider"
            Layout.fillWidth: true
            from: 3
            to: 60
            stepSize: 1
            snapMode: Slider.SnapAlways
            value: section.vm.sliderValue
            onMoved: section.vm.setInterval(value)

            ToolTip {
                parent: slider.handle
                visible: slider.pressed
                text: section.vm.intervalText
            }
        }
        Text {
            objectName: "intervalText"
            Layout.minimumWidth: 48
            text: section.vm.intervalText
            font: Theme.sg(18)
            color: Theme.gold
            horizontalAlignment: Text.AlignRight
        }
    }

    FileDialog {
        id: fileDialog
        title: "Tambah gambar"
        fileMode: FileDialog.OpenFiles
        nameFilters: ["Gambar (*.jpg *.jpeg *.png *.webp *.bmp *.gif)"]
        onAccepted: section.vm.addImages(selectedFiles)
    }

    FolderDialog {
        id: folderDialog
        title: "Pilih folder"
        onAccepted: section.vm.pickFolder(selectedFolder)
    }
}
