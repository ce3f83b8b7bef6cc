import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zentari

// "LOKASI": automatic zone detection, or a zone picked from the catalogue.
ColumnLayout {
    id: section

    required property SettingsViewModel vm

    objectName: "locationSection"
    spacing: 6

    SettingsSectionLabel { text: "LOKASI" }

    SettingsRadio {
        objectName: "locationAuto"
        Layout.fillWidth: true
        text: "Auto melalui Wi-Fi / internet"
        subtitle: "Zon JAKIM dikesan semula setiap 6 jam dan setiap kali aplikasi dibuka."
        checked: section.vm.autoLocation
        onClicked: section.vm.setAutoLocation(true)
    }
    SettingsRadio {
        objectName: "locationManual"
        Layout.fillWidth: true
        text: "Pilih zon sendiri"
        checked: !section.vm.autoLocation
        onClicked: section.vm.setAutoLocation(false)
    }

    Text {
        objectName: "zonesMissingText"
        Layout.fillWidth: true
        Layout.leftMargin: 12
        visible: section.vm.zonesMissing
        text: "Senarai zon memerlukan internet kali pertama."
        font: Theme.ft(15)
        color: Theme.muted(0.75)
        wrapMode: Text.Wrap
    }

    ComboBox {
        id: zones

        objectName: "zoneCombo"
        Layout.fillWidth: true
        Layout.leftMargin: 12
        visible: section.vm.zoneDropdownVisible
        model: section.vm.zoneEntries
        currentIndex: section.vm.zoneIndex
        onActivated: (index) => section.vm.chooseZone(index)
        // A new catalogue resets the index; take the chosen zone again.
        onModelChanged: currentIndex = Qt.binding(() => section.vm.zoneIndex)

        // Long district lists are cut with an ellipsis.
        contentItem: Text {
            leftPadding: 14
            rightPadding: zones.indicator.width + zones.spacing
            text: zones.displayText
            font: Theme.ft(16)
            color: Theme.text
            elide: Text.ElideRight
            verticalAlignment: Text.AlignVCenter
        }

        background: Rectangle {
            implicitWidth: 120
            implicitHeight: 44
            radius: 8
            color: Theme.white(0.05)
            border.width: 1
            border.color: zones.hovered || zones.visualFocus ? Theme.gold : Theme.white(0.22)
        }

        delegate: ItemDelegate {
            required property string modelData
            required property int index
            width: ListView.view ? ListView.view.width : zones.width
            text: modelData
            highlighted: zones.highlightedIndex === index
            contentItem: Text {
                text: modelData
                font: Theme.ft(15)
                color: Theme.text
                elide: Text.ElideRight
                verticalAlignment: Text.AlignVCenter
            }
        }
    }
}
