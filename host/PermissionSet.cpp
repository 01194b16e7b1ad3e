/*
 * Decides which operations the main window's client may call. mainWindow fills two sets, one of
 * facilities granted whole and one of single operations, and allows looks in the second before the
 * first. Whatever is in neither set is denied.
 */
#include "host/PermissionSet.h"

namespace parlevo::host {

PermissionSet PermissionSet::mainWindow() {
    PermissionSet set;
    for (const auto* facility :
         {"image", "menu", "notification", "path", "resources", "tray", "event"}) {
        set.grantFacility(QString::fromLatin1(facility));
    }
    // These facilities are open only operation by operation: a new "window:" operation stays
    // denied until its name is added here. Names are compared exactly, including case.
    for (const auto* operation :
         {// application information
          "app:name", "app:version", "app:identifier", "app:bundle-type", "app:shell-version",
          // start at login
          "autostart:enable", "autostart:disable", "autostart:is-enabled",
          // deep links
          "deep-link:get-current",
          // web-view geometry
          "webview:position", "webview:size",
          // window getters
          "window:inner-position", "window:outer-position", "window:inner-size",
          "window:outer-size", "window:scale-factor", "window:current-monitor",
          "window:primary-monitor", "window:available-monitors", "window:is-focused",
          "window:is-visible", "window:is-minimized", "window:is-maximized", "window:is-fullscreen",
          "window:is-decorated", "window:is-resizable", "window:theme", "window:title",
          // window actions
          "window:minimize", "window:unminimize", "window:toggle-maximize", "window:start-dragging",
          "window:show", "window:set-focus", "window:close", "window:request-user-attention",
          // push-to-talk
          "global-shortcut:register", "global-shortcut:unregister",
          "global-shortcut:is-registered"}) {
        set.grant(QString::fromLatin1(operation));
    }
    return set;
}

bool PermissionSet::allows(const QString& operation) const {
    if (m_operations.contains(operation)) {
        return true;
    }
    // Falls back to the part before the first colon. "tray:set-icon" has its colon at 4 and passes
    // through "tray"; "window:other" fails, as "window" is not granted whole. The bounds refuse
    // ":x", "tray:" and a bare "tray".
    const qsizetype colon = operation.indexOf(u':');
    return colon > 0 && colon + 1 < operation.size() &&
           m_facilities.contains(operation.left(colon));
}

} // namespace parlevo::host
