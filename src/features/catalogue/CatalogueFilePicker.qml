import QtQuick
import QtQuick.Dialogs
import Quivo

// Picks the CSV file to import; answers its address, or null when the user backs out.
FileDialog {
    id: picker
    objectName: "catalogueFilePicker"
    required property DialogHost host
    property url folder
    title: "Import products from CSV"
    fileMode: FileDialog.OpenFile
    nameFilters: ["CSV files (*.csv)", "All files (*)"]
    currentFolder: folder
    property bool answered: false
    function answer(result: var) {
        if (answered)
            return
        answered = true
        host.finish(result)
    }
    onAccepted: answer(selectedFile)
    onRejected: answer(null)
}
