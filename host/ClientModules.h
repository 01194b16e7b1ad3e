#pragma once

// Registers the client's statically linked QML modules. Include once, in the
// file of an executable that shows the client.
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Parlevo_UiPlugin)
Q_IMPORT_QML_PLUGIN(Parlevo_CorePlugin)
Q_IMPORT_QML_PLUGIN(Parlevo_AppPlugin)
Q_IMPORT_QML_PLUGIN(Parlevo_DesktopPlugin)
Q_IMPORT_QML_PLUGIN(Parlevo_ChatPlugin)
Q_IMPORT_QML_PLUGIN(Parlevo_VoicePlugin)
Q_IMPORT_QML_PLUGIN(Parlevo_AdminPlugin)
