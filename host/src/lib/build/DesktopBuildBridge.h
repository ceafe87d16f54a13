#pragma once

#include "editor/build/BuildWindow.h"

namespace zantu::host {

class DesktopBridge;

/// The build window's bridge over the desktop bridge: the platform it learnt, the folder dialog, and the
/// build_project command, which runs on the host's blocking-work pool and answers on the UI thread.
class DesktopBuildBridge final : public editor::BuildBridge {
public:
    /// `bridge` must be installed and must outlive this object.
    explicit DesktopBuildBridge(DesktopBridge& bridge) : m_bridge(bridge) {}

    /// The platform the desktop bridge learnt at install.
    std::string platform() const override;
    /// The bridge's folder dialog; a cancelled dialog gives nothing.
    void selectBuildDirectory(std::function<void(std::optional<std::string> folder)> done) override;
    /// The host command build_project; its error text, which may be empty, goes to `done` as it is.
    void buildProject(Json request, BuildReply done) override;

private:
    DesktopBridge& m_bridge;
};

} // namespace zantu::host
