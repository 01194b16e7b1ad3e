/*
 * Finds the engine library and its shim, opens them in that order and binds the entry points the
 * client calls. The caller gets either an object with every function pointer set or null with a
 * reason.
 */
#include "client/voice/livekit/LiveKitLibrary.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <dlfcn.h>

namespace parlevo::voice {

namespace {

// dlerror() clears its message when read, so it is called once here and its result kept.
QString dlerrorText() {
    const char* text = ::dlerror();
    return text ? QString::fromLocal8Bit(text) : QStringLiteral("unknown error");
}

template <typename Fn>
bool resolve(void* handle, const char* name, Fn& target, QString* error) {
    target = reinterpret_cast<Fn>(::dlsym(handle, name));
    if (!target) {
        *error = QStringLiteral("LiveKit engine entry point %1 missing: %2")
                     .arg(QLatin1String(name), dlerrorText());
        return false;
    }
    return true;
}

} // namespace

// The engine library's presence beside the executable selects the installed pair.
// applicationDirPath() needs a QCoreApplication to exist already.
LiveKitLibrary::Paths LiveKitLibrary::defaultPaths() {
    // Packagers and tests can point at another engine build.
    const QString overridden = qEnvironmentVariable("PARLEVO_LIVEKIT_FFI_LIBRARY");
    if (!overridden.isEmpty()) {
        return {QStringLiteral(PARLEVO_NAPI_SHIM_PATH), overridden};
    }
    const QDir appDir(QCoreApplication::applicationDirPath());
    Paths installed{appDir.filePath(QStringLiteral("libparlevo_napi_shim.so")),
                    appDir.filePath(QStringLiteral("liblivekit_ffi.so"))};
    if (QFileInfo::exists(installed.library)) {
        return installed;
    }
    return {QStringLiteral(PARLEVO_NAPI_SHIM_PATH), QStringLiteral(PARLEVO_LIVEKIT_FFI_PATH)};
}

std::unique_ptr<LiveKitLibrary> LiveKitLibrary::load(const Paths& paths, QString* error) {
    QString ignored;
    if (!error) {
        error = &ignored;
    }
    // The engine's N-API references must resolve before it is opened.
    if (!::dlopen(QFile::encodeName(paths.shim).constData(), RTLD_NOW | RTLD_GLOBAL)) {
        *error = QStringLiteral("N-API shim could not be loaded: %1").arg(dlerrorText());
        return nullptr;
    }
    // RTLD_LOCAL keeps the engine's symbols out of global lookup; they are reached through this
    // handle instead.
    void* handle = ::dlopen(QFile::encodeName(paths.library).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        *error = QStringLiteral("LiveKit engine could not be loaded: %1").arg(dlerrorText());
        return nullptr;
    }
    // The constructor is private, so std::make_unique could not call it.
    std::unique_ptr<LiveKitLibrary> library(new LiveKitLibrary);
    // Stops at the first missing entry point, so the error names that one. On success the handle
    // is not stored, which leaves the engine open.
    if (!resolve(handle, "livekit_ffi_initialize", library->initialize, error) ||
        !resolve(handle, "livekit_ffi_request", library->request, error) ||
        !resolve(handle, "livekit_ffi_drop_handle", library->dropHandle, error) ||
        !resolve(handle, "livekit_ffi_dispose", library->dispose, error)) {
        ::dlclose(handle);
        return nullptr;
    }
    return library;
}

} // namespace parlevo::voice
