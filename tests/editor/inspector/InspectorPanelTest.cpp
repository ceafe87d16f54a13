// The inspector over a real store on the offscreen platform.
#include "editor/inspector/InspectorPanel.h"

#include "../panelTestSupport.h"
#include "engine/core/Scene.h"
#include "shared/types/components/colliders.h"
#include "shared/types/components/rigidbody.h"
#include "shared/types/components/sprite.h"
#include "shared/types/components/transform.h"
#include "shared/types/project.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace zantu::editor {
namespace {

// Opens two entities with nothing selected, so each test chooses its own selection. `player` has a
// sprite and a rigidbody added and `other` is left as created, which gives the tests a full and a
// sparse list of cards.
class InspectorTest : public testing::PanelTest {
protected:
    void SetUp() override {
        Scene scene(Scene::create("Main"));
        player = scene.createEntity("Player")->id;
        // `updateComponent` also adds a component that the entity does not have yet.
        scene.updateComponent(player, createSpriteRenderer(std::nullopt, {32, 32}));
        scene.updateComponent(player, std::make_shared<Rigidbody2DComponent>());
        other = scene.createEntity("Other")->id;
        open(scene);
        panel = std::make_unique<InspectorPanel>(*store);
    }

    // Looks the card up anew and gives null if the selection has no such component. Tests can
    // compare the result with an earlier pointer to learn whether a card was kept or rebuilt.
    ComponentCard* card(std::string_view type) {
        for (ComponentCard* c : panel->cards()) {
            if (c->component()->type() == type)
                return c;
        }
        return nullptr;
    }

    // Gives the id that `removeComponent` takes to name one particular collider, or an empty
    // string when the player has none.
    std::string colliderId() const {
        for (const ComponentPtr& component : entity(player).components) {
            if (component->type() == std::string_view("BoxCollider2D"))
                return component->id;
        }
        return {};
    }

    std::unique_ptr<InspectorPanel> panel;
    std::string player, other;
};

// The notice stands in for the cards when there is not exactly one entity to edit, so a single
// selection must clear it.
TEST_F(InspectorTest, NoticesForNothingAndSeveralSelected) {
    EXPECT_EQ(panel->notice(), "Nothing selected");
    store->selectEntities({player, other});
    EXPECT_EQ(panel->notice(), "2 objects selected");
    store->selectEntity(player);
    EXPECT_EQ(panel->notice(), "");
}

TEST_F(InspectorTest, CardsComeFromTheDeclarationsInTheFixedOrder) {
    store->selectEntity(player);
    ASSERT_EQ(panel->cards().size(), 3u);
    EXPECT_EQ(panel->cards()[0]->component()->type(), "Transform");
    EXPECT_EQ(panel->cards()[1]->component()->type(), "SpriteRenderer");
    EXPECT_EQ(panel->cards()[2]->component()->type(), "Rigidbody2D");
    QStringList labels = card("Rigidbody2D")->rowLabels();
    // The expected row count is taken from the type's own declaration, so a newly declared field
    // needs no change here but fails the test if it gets no row.
    const RecordInfo& fields = *componentTypeOf<Rigidbody2DComponent>().fields;
    // Each declared field once; `enabled` is the card header's check.
    EXPECT_EQ(labels.size(), static_cast<qsizetype>(fields.fields.size()) - 1);
    EXPECT_FALSE(labels.contains("Enabled"));
    // `removeDuplicates` returns how many strings it removed, so 0 means that no label occurs
    // twice.
    EXPECT_EQ(labels.removeDuplicates(), 0);
    for (const char* label : {"Gravity", "Bounce", "Freeze rotation", "Mass"}) {
        EXPECT_TRUE(labels.contains(label)) << label;
    }
}

TEST_F(InspectorTest, AnEditWritesExactlyOneComponentAndKeepsTheCard) {
    store->selectEntity(player);
    ComponentCard* body = card("Rigidbody2D");
    // Keeps a pointer to the stored sprite, which comes right after the transform. Comparing it
    // later tests identity, not equal content: a sprite copied during the rigidbody's edit would
    // fail. Holding it also keeps a new record from reusing the same address.
    const ComponentPtr sprite = entity(player).components[1];
    auto* gravity = qobject_cast<QDoubleSpinBox*>(body->editorFor("gravityScale"));
    ASSERT_TRUE(gravity);
    gravity->setValue(2.5);
    const auto* rigidbody = entity(player).component<Rigidbody2DComponent>();
    EXPECT_EQ(rigidbody->gravityScale, 2.5);
    EXPECT_EQ(entity(player).components[1], sprite); // the sprite record is untouched
    EXPECT_EQ(card("Rigidbody2D"), body);            // refreshed in place, not rebuilt
    // The undo has to reach both sides: the stored value returns to 1, and the spin box created
    // before the edit shows it again. The component is fetched afresh for this check because the
    // earlier pointer belongs to the state before the undo.
    store->undo();
    EXPECT_EQ(entity(player).component<Rigidbody2DComponent>()->gravityScale, 1);
    EXPECT_EQ(gravity->value(), 1);
}

TEST_F(InspectorTest, AnEditFinishingAfterItsComponentIsGoneWritesNothing) {
    // Typing in a field, then deleting the entity (or removing the component) elsewhere: the field finishes
    // its edit as it loses the focus, and must neither throw nor bring the component back.
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"entity deleted", [this] { store->deleteSelection(); }},
        {"component removed", [this] { store->removeComponent(player, "BoxCollider2D", colliderId()); }},
    };
    // Each round adds a collider, starts an edit, removes the target and then tries to finish the
    // edit. The undo at the end takes back the removal, so the second case finds the player
    // present again after the first one deleted it.
    for (const auto& [what, removeIt] : cases) {
        store->updateComponent(player, createBoxCollider2D());
        store->selectEntity(player);
        ComponentCard* collider = card("BoxCollider2D");
        ASSERT_TRUE(collider) << what;
        auto* name = qobject_cast<QLineEdit*>(collider->editorFor("name"));
        ASSERT_TRUE(name) << what;
        // `setText` does not emit `editingFinished`, so "Late" stays an unfinished edit while its
        // target is removed.
        name->setText("Late");
        removeIt();
        // Taken after the removal, so any later difference can come only from the finishing field.
        // Comparing the project pointers also catches a write that would leave equal content in a
        // new project.
        const ProjectPtr before = store->getState().project;
        EXPECT_NO_THROW(emit name->editingFinished()) << what;
        EXPECT_EQ(store->getState().project, before) << what;
        store->undo();
    }
}

TEST_F(InspectorTest, CardHelpOpensTheTypesEntryOnceTheWindowProvidesIt) {
    store->selectEntity(player);
    EXPECT_FALSE(card("Rigidbody2D")->helpButton()->isEnabled()); // no help yet: disabled, saying why
    std::vector<std::string> opened;
    ScriptHooks hooks;
    hooks.openDocumentation = [&opened](const std::string& entry) { opened.push_back(entry); };
    // The hooks must reach the cards that already exist, as the next click uses a card built
    // before they were set.
    panel->setScriptHooks(std::move(hooks));
    card("Rigidbody2D")->helpButton()->click();
    store->selectEntity(other); // cards made after the hooks were set have them too
    card("Transform")->helpButton()->click();
    EXPECT_EQ(opened, (std::vector<std::string>{"Rigidbody2D", "Transform"}));
}

TEST_F(InspectorTest, TheEnabledCheckAndNameWriteTheEntity) {
    store->selectEntity(player);
    // `findChild` without a name returns the first check box it meets in the card; the test relies
    // on that being the header's check and not one of the field rows.
    auto* enabled = card("SpriteRenderer")->findChild<QCheckBox*>();
    ASSERT_TRUE(enabled);
    enabled->setChecked(false);
    EXPECT_FALSE(entity(player).component<SpriteRendererComponent>()->enabled);
    // The keys are sent straight to the field and land after the existing text, so "Player"
    // becomes "PlayerHero".
    QTest::keyClicks(panel->nameField(), "Hero");
    EXPECT_EQ(entity(player).name, "PlayerHero");
}

} // namespace
} // namespace zantu::editor
