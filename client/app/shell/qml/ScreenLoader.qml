import QtQuick

// Shows a screen with its state object. The screen is created once per
// object and dropped the moment the object or the wish for the screen goes,
// so a screen never outlives the object it binds to.
Loader {
    id: loader
    property bool wanted: false
    property url screen
    property string stateName
    property var stateObject: null

    function reload() {
        if (!wanted || !stateObject) {
            source = "";
        } else if (!item || item[stateName] !== stateObject) {
            let properties = {};
            properties[stateName] = stateObject;
            setSource(screen, properties);
        }
    }

    onWantedChanged: reload()
    onStateObjectChanged: reload()
    Component.onCompleted: reload()
}
