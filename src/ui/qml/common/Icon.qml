import QtQuick
import Zentari

// An icon of the module (icons/<name>.svg), drawn light at the asked size.
// The SVGs are drawn in the text colour; use opacity for muted forms.
Image {
    property string name
    property real size: 24

    width: size
    height: size
    source: name ? "qrc:/qt/qml/Zentari/icons/" + name + ".svg" : ""
    sourceSize: Qt.size(Math.ceil(size), Math.ceil(size))
    fillMode: Image.PreserveAspectFit
    smooth: true
}
