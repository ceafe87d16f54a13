/*
 * Turns the desktop bridge's command results into the plain answers the build window takes: an
 * optional folder, or a build value paired with an error text.
 */
#include "lib/build/DesktopBuildBridge.h"

#include "lib/bridge/DesktopBridge.h"

namespace zantu::host {

std::string DesktopBuildBridge::platform() const {
    return m_bridge.platform();
}

void DesktopBuildBridge::selectBuildDirectory(std::function<void(std::optional<std::string> folder)> done) {
    m_bridge.selectBuildDirectory([done = std::move(done)](const CommandResult& result) {
        // A failed command and a value that is not text both give an empty optional.
        done(result.ok() && result.value.is_string() ? std::optional<std::string>(result.value.get<std::string>())
                                                     : std::nullopt);
    });
}

void DesktopBuildBridge::buildProject(Json request, BuildReply done) {
    m_bridge.buildProject(std::move(request), [done = std::move(done)](const CommandResult& result) {
        if (result.ok()) {
            done(result.value, std::string());
        } else {
            // The missing value marks the failure, since the text may be empty.
            done(std::nullopt, result.error.value_or(std::string()));
        }
    });
}

} // namespace zantu::host
