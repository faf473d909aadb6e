import QtQuick
import QtQuick.Controls
import Quivo

// The editor's category field: a searchable list of the shop's categories.
SearchableDropdown {
    required property AddProductScreenModel editor
    model: editor.categoryOptions
    labelText: "Search category"
    hintText: "Type to filter the categories"
    showClearButton: false
    maxOverlayHeight: 400
}
