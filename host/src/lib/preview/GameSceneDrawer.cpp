/*
 * Provides a drawer that fills the target with the project's background colour and draws nothing
 * of the scene itself, and the factory that hands it to a game session.
 */
#include "lib/preview/GameSceneDrawer.h"

#include "renderer/gfx/Color.h"

namespace zantu::host {
namespace {

/// The game shell's colour when the project sets none.
constexpr gfx::Color kDefaultBackground = gfx::Color::fromRgb(0x171c19);

class BackgroundDrawer final : public GameSceneDrawer {
public:
    // The colour is parsed once, here; a text that parseHexColor can't read gives the default.
    explicit BackgroundDrawer(const ProjectData& project)
        : m_background(gfx::parseHexColor(project.settings.backgroundColor).value_or(kDefaultBackground)) {}

    void fullRender(const SceneData&) override {}
    // True tells the session that the change was followed, so no full render is asked for.
    bool patch(const SceneData&, double) override { return true; }
    void draw(gfx::Canvas& canvas, const gfx::FrameTarget& target) override {
        canvas.begin(target, m_background);
        canvas.end();
    }

private:
    gfx::Color m_background;
};

} // namespace

std::unique_ptr<GameSceneDrawer> makeBackgroundDrawer(const GameSceneDrawerSetup& setup) {
    return std::make_unique<BackgroundDrawer>(setup.project);
}

GameSceneDrawerFactory defaultGameSceneDrawerFactory() {
    return makeBackgroundDrawer;
}

} // namespace zantu::host
