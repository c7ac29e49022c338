import QtQuick
import Tulo.Island

Pill {}
