#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace parlevo::voice {

// LiveKit's engine library, loaded at run time. It is a Node add-on, so our
// N-API shim is loaded first with RTLD_GLOBAL to satisfy its references. Both
// stay loaded for the life of the process (the engine owns threads).
class LiveKitLibrary {
public:
    using Callback = void (*)(const std::uint8_t* data, std::size_t length);
    using InitializeFn = void (*)(Callback callback, bool captureLogs, const char* sdk,
                                  const char* sdkVersion);
    using RequestFn = std::uint64_t (*)(const std::uint8_t* data, std::size_t length,
                                        const std::uint8_t** response, std::size_t* responseLength);
    using DropHandleFn = bool (*)(std::uint64_t handle);
    using DisposeFn = void (*)();

    struct Paths {
        QString shim;
        QString library;
    };
    // PARLEVO_LIVEKIT_FFI_LIBRARY when set; else beside the executable when
    // installed; else the build tree's copies.
    static Paths defaultPaths();

    // Nothing, with the reason in `error`, when either file cannot be loaded
    // or an entry point is missing.
    static std::unique_ptr<LiveKitLibrary> load(const Paths& paths, QString* error);

    InitializeFn initialize = nullptr;
    RequestFn request = nullptr;
    DropHandleFn dropHandle = nullptr;
    DisposeFn dispose = nullptr;

private:
    LiveKitLibrary() = default;
};

} // namespace parlevo::voice
