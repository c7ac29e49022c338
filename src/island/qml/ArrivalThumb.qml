// The picture of a new download or screenshot: the tray's thumbnail of it as a file.
import QtQuick
import Tulo.Island

ItemThumb {
    property string arrivalPath
    property bool arrivalImage: false
    property string arrivalSymbol: "doc"
    path: arrivalPath
    image: arrivalImage
    symbol: arrivalSymbol
}
