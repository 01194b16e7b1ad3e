#include "host/HostApplication.h"

#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Parlevo_UiPlugin)
Q_IMPORT_QML_PLUGIN(Parlevo_CorePlugin)
Q_IMPORT_QML_PLUGIN(Parlevo_DesktopPlugin)
Q_IMPORT_QML_PLUGIN(Parlevo_ChatPlugin)
Q_IMPORT_QML_PLUGIN(Parlevo_VoicePlugin)
Q_IMPORT_QML_PLUGIN(Parlevo_AdminPlugin)

int main(int argc, char** argv) {
    return parlevo::host::run(argc, argv);
}
