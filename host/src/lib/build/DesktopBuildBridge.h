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

    std::string platform() const override;
    void selectBuildDirectory(std::function<void(std::optional<std::string> folder)> done) override;
    void buildProject(Json request, BuildReply done) override;

private:
    DesktopBridge& m_bridge;
};

} // namespace zantu::host
