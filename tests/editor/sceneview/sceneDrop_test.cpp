// Drops into the scene view: what lands where, and that each drop is one undo step.
#include "editor/sceneview/sceneDrop.h"

#include "../panelTestSupport.h"
#include "tinyPng.h"
#include "shared/types/components/sprite.h"
#include "shared/types/components/transform.h"

#include <gtest/gtest.h>

#include <string>

namespace zantu::editor {
namespace {

const std::string kPng = testing::tinyPng();

// Each test gets a fresh scene plus a project of seven known assets. The asset ids double as
// names, so a test can name what it drops without looking anything up.
class SceneDropTest : public testing::PanelTest {
protected:
    void SetUp() override {
        open(Scene(Scene::create("Main")));
        // The project is copied, changed and then handed back through replaceProject, so the
        // object the store already shares is not edited in place. open() must run first, because
        // the copy is taken from the state it leaves.
        auto project = std::make_shared<ProjectData>(*store->getState().project);
        for (const auto& [id, type] : std::vector<std::pair<std::string, std::string>>{{"img1", "image"},
                                                                                       {"img2", "image"},
                                                                                       {"img3", "image"},
                                                                                       {"img4", "image"},
                                                                                       {"img5", "image"},
                                                                                       {"frame", "sprite-frame"},
                                                                                       {"song", "audio"}}) {
            auto asset = std::make_shared<AssetData>();
            asset->id = id;
            asset->name = id;
            asset->type = type;
            project->assets.push_back(asset);
        }
        // The column test's expected numbers come from this value: its neighbours lie 32 apart in
        // x and in y.
        project->settings.gridSize = 32;
        store->replaceProject(project);
        // Drop points such as (100, 50) are not multiples of 32. With snapping off, the expected
        // positions are exactly the points dropped on plus the spacing.
        store->setSnapEnabled(false);
    }

    /// The positions of the scene's sprites, in creation order.
    std::vector<Vector2> spritePositions() const {
        std::vector<Vector2> positions;
        for (const auto& entity : store->getState().activeScene()->entities) {
            if (entity->component<SpriteRendererComponent>()) {
                // An entity with a sprite renderer must also have a transform here, since the
                // result is dereferenced without a check.
                positions.push_back(entity->component<TransformComponent>()->position);
            }
        }
        return positions;
    }

    std::string lastConsoleLine() const {
        const auto& entries = store->getState().consoleEntries;
        // Both a missing list and an empty one give an empty string, so a test that expects a
        // message fails on the comparison instead of crashing.
        return entries && !entries->empty() ? entries->back()->message : std::string();
    }
};

TEST_F(SceneDropTest, FiveImagesFormThreeColumnsSpacedByTheGridAndUndoAsOne) {
    const ScenePtr before = store->getState().activeScene();
    SceneDrop drop;
    drop.assetIds = {"img1", "img2", "img3", "img4", "img5"};
    dropIntoScene(*store, drop, {100, 50});
    // Index 2 lands at 100 + 2 × 32 = 164. Index 3 wraps to the first column, one row on, at y =
    // 50 + 32 = 82.
    EXPECT_EQ(spritePositions(), (std::vector<Vector2>{{100, 50}, {132, 50}, {164, 50}, {100, 82}, {132, 82}}));
    // One undo must take away all five sprites. If each sprite were its own step, four would be
    // left.
    store->undo();
    EXPECT_EQ(store->getState().activeScene()->entities.size(), before->entities.size());
}

TEST_F(SceneDropTest, OnlyImagesAndFramesBecomeSpritesAndTheRestIsCounted) {
    struct Case {
        std::vector<std::string> ids;
        std::size_t sprites;
        std::string warning;
    };
    // The audio asset sits between two usable ones, so a refused id must not end the loop. The
    // second case shows that an unknown id counts like one of the wrong type, and that the wording
    // changes for more than one.
    const std::vector<Case> cases{
        {{"img1", "song", "frame"}, 2, "1 selected asset is not an image or sprite frame"},
        {{"song", "missing"}, 0, "2 selected assets are not an image or sprite frame"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.warning);
        // Both cases run on the same scene, so sprites from the first are still there in the
        // second. Counting from here keeps the cases independent.
        const std::size_t start = spritePositions().size();
        SceneDrop drop;
        drop.assetIds = c.ids;
        dropIntoScene(*store, drop, {0, 0});
        EXPECT_EQ(spritePositions().size(), start + c.sprites);
        EXPECT_EQ(lastConsoleLine(), c.warning);
    }
}

TEST_F(SceneDropTest, DroppedFilesAreImportedAndImagesShownDownTheDiagonal) {
    SceneDrop drop;
    // The JSON file lies between the images to show that it takes no place on the diagonal. b.png
    // is the second image, so it lands one step of 24 away at (34, 34), not two steps away at (58,
    // 58).
    drop.files = {{"a.png", "image/png", kPng}, {"notes.json", "", "{}"}, {"b.png", "image/png", kPng}};
    dropIntoScene(*store, drop, {10, 10});
    EXPECT_EQ(spritePositions(), (std::vector<Vector2>{{10, 10}, {34, 34}}));
    // Counted after the import, so the three new assets are included and the undo must bring the
    // number down by three. The two PNG files have the same bytes but still count as two assets.
    const std::size_t assets = store->getState().project->assets.size();
    store->undo(); // the import and the sprites go together
    EXPECT_EQ(spritePositions().size(), 0u);
    EXPECT_EQ(store->getState().project->assets.size(), assets - 3);

    // With no image among the files there is no sprite to show, and the console line tells the
    // user where the file went.
    drop.files = {{"level.json", "", "{}"}};
    dropIntoScene(*store, drop, {0, 0});
    EXPECT_EQ(lastConsoleLine(), "1 asset imported into the Project");
}

TEST_F(SceneDropTest, APrefabDropPlacesAnInstanceAtThePoint) {
    const std::string crate = store->createSpriteEntity(std::nullopt, {0, 0});
    // The prefab is made from the selection, so the crate has to be selected first.
    store->selectEntity(crate);
    const PrefabPtr prefab = store->createPrefabFromSelection();
    ASSERT_TRUE(prefab);
    SceneDrop drop;
    drop.prefabId = prefab->id;
    dropIntoScene(*store, drop, {200, -40});
    // The crate at (0, 0) is still in the scene. The instance was created later, so it is the last
    // position in the list.
    EXPECT_EQ(spritePositions().back(), (Vector2{200, -40}));
}

TEST(SceneDropData, AssetIdsComeFromTheListOrTheTextForm) {
    // The number in the list is skipped and the strings around it keep their order.
    EXPECT_EQ(assetIdsFromJson(R"(["a", 3, "b"])"), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(assetIdsFromJson("not json").empty());
    EXPECT_EQ(assetIdsFromText(R"(zantu-assets:["x"])"), std::vector<std::string>{"x"});
    // The same list without its prefix is treated as ordinary text, so dragged text that happens
    // to be JSON is not taken for assets.
    EXPECT_TRUE(assetIdsFromText(R"(["x"])").empty());
    // Zeros for the second and third arguments still give a finite result, the point that was
    // passed in.
    EXPECT_EQ(dropBlockPosition({0, 0}, 0, 0, 24), (Vector2{0, 0}));
}

} // namespace
} // namespace zantu::editor
