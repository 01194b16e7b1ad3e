#include "client/desktop/DesktopBridge.h"
