import QtQuick
import Vantrop.Ui as Ui

// The frozen, dimmed picture of one monitor.
Item {
}
