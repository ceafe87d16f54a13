// The inspector's entity editor rows (name, order, tags), the Add Component browser and record-valued fields.
#include "editor/inspector/AddComponentBrowser.h"
#include "editor/inspector/InspectorFields.h"
#include "inspectorTestSupport.h"
#include "shared/types/components/light.h"
#include "shared/types/components/particles.h"
#include "shared/types/components/rigidbody.h"
#include "shared/types/components/sprite.h"
#include "shared/types/components/ui.h"
#include "shared/types/components/ui_button.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace zantu::editor {
namespace {

// Each test starts with one selected entity whose components cover the cases below. Three of them
// carry a sorting layer (sprite 3, light 10, and the emitter with its default), while the
// rigidbody supplies a list-valued field. The clock `now` comes from the base fixture, so tests
// decide themselves how much time passes between edits.
class EntityEditorTest : public testing::InspectorFixture {
protected:
    void SetUp() override {
        Scene scene(Scene::create("Main"));
        auto sprite = createSpriteRenderer(std::nullopt, {32, 32});
        sprite->sortingLayer = 3;
        auto light = createLight2D();
        light->sortingLayer = 10;
        player = scene
                     .createEntity("Player", std::nullopt,
                                   {sprite, light, std::make_shared<Rigidbody2DComponent>(), createParticleEmitter()})
                     ->id;
        openWith(scene);
        // Selecting comes last because `openWith` replaces the project and builds the panel. The
        // rows then have to follow a selection change in the store.
        store->selectEntity(player);
    }

    AddComponentBrowser* browser() { return panel->addComponentBrowser(); }
    // Reads the buttons anew on every call, so the result reflects the current search text and the
    // components the entity has at that moment.
    QStringList entryLabels() {
        QStringList labels;
        for (QPushButton* button : browser()->entryButtons())
            labels << button->text();
        return labels;
    }

    std::string player;
};

// Name edits merge by the time between them. "On" and "e" are 300 apart on the test clock and form
// one step; "X" comes 2000 later and starts another. The first undo therefore takes off "X", and
// the second takes off "One" as a whole.
TEST_F(EntityEditorTest, TheNameFieldMakesOneUndoStepPerPause) {
    QLineEdit* name = panel->nameField();
    name->setFocus();
    // The cursor goes to the end so that the keys append to "Player" instead of landing inside it.
    name->setCursorPosition(static_cast<int>(name->text().size()));
    QTest::keyClicks(name, "On");
    now += 300; // still typing
    QTest::keyClicks(name, "e");
    now += 2000; // a pause
    QTest::keyClicks(name, "X");
    EXPECT_EQ(entity(player).name, "PlayerOneX");
    store->undo();
    EXPECT_EQ(entity(player).name, "PlayerOne");
    EXPECT_EQ(name->text(), "PlayerOne");
    store->undo();
    EXPECT_EQ(entity(player).name, "Player");
}

TEST_F(EntityEditorTest, OrderShowsTheFrontmostSortingLayerAndWritesAllOfThemInOneStep) {
    NumberBox* order = panel->orderField();
    EXPECT_FALSE(order->isHidden());
    EXPECT_EQ(order->value(), 50); // the particle emitter's default, the largest of 3, 10 and 50
    // One value goes to all three components, so their former differences are lost in the stored
    // data. The single undo below has to bring back 3 and 10 separately, which it could not do if
    // each component were its own step.
    order->setValue(5);
    EXPECT_EQ(entity(player).component<SpriteRendererComponent>()->sortingLayer, 5);
    EXPECT_EQ(entity(player).component<Light2DComponent>()->sortingLayer, 5);
    EXPECT_EQ(entity(player).component<ParticleEmitterComponent>()->sortingLayer, 5);
    store->undo();
    EXPECT_EQ(entity(player).component<SpriteRendererComponent>()->sortingLayer, 3);
    EXPECT_EQ(entity(player).component<Light2DComponent>()->sortingLayer, 10);

    // Once the three components that hold a sorting layer are removed, the row has no value to
    // show and hides itself.
    store->removeComponent(player, "SpriteRenderer");
    store->removeComponent(player, "Light2D");
    store->removeComponent(player, "ParticleEmitter");
    EXPECT_TRUE(order->isHidden());
}

TEST_F(EntityEditorTest, TagsAreTrimmedUniqueAndRemovable) {
    // "  Hero " is stored as "Hero", the second "Hero" is a repeat and "   " trims to nothing, so
    // four attempts leave two tags. The field is emptied after each attempt, even when no tag was
    // added.
    for (const char* typed : {"  Hero ", "Hero", "   ", "Friendly"}) {
        panel->tagField()->setText(typed);
        panel->addTagButton()->click();
        EXPECT_TRUE(panel->tagField()->text().isEmpty()) << typed;
    }
    EXPECT_EQ(entity(player).tags, (std::vector<std::string>{"Hero", "Friendly"}));
    // The tag is part of the button's name, so the lookup picks the remove button of this one tag.
    buttonNamed(panel.get(), "Remove Hero tag")->click();
    EXPECT_EQ(entity(player).tags, std::vector<std::string>{"Friendly"});
}

TEST_F(EntityEditorTest, ALayerTheProjectNoLongerListsIsShownNotReplaced) {
    // The store takes the unlisted name as it is. Falling back to a listed layer in the field
    // would misreport what the entity holds.
    store->updateEntity(player, {.layer = "Ghosts"});
    EXPECT_EQ(panel->layerField()->currentText(), "Ghosts");
}

TEST_F(EntityEditorTest, AddComponentSearchFindsEntriesByKeywordAndHidesWhatTheEntityHas) {
    // Rigidbody 2D, Light 2D, Sprite Renderer and Particle Emitter are on the entity already.
    for (const char* label : {"Rigidbody 2D", "Light 2D", "Sprite Renderer", "Image (UI)"})
        EXPECT_FALSE(entryLabels().contains(label)) << label;
    EXPECT_EQ(browser()->categories().front(), "Core");

    // Outer spaces and letter case do not count in a search. Categories without a match disappear
    // along with their entries.
    browser()->searchField()->setText("  CAMERA ");
    EXPECT_EQ(entryLabels(), QStringList{"Camera 2D"});
    EXPECT_EQ(browser()->categories(), QStringList{"Core"});

    // Several entries may match here, so the test looks for one label instead of comparing the
    // whole list; the category list must still shrink to one.
    browser()->searchField()->setText("collider");
    EXPECT_EQ(browser()->categories(), QStringList{"Physics 2D"});
    EXPECT_TRUE(entryLabels().contains("Box Collider 2D"));

    // A search without matches gives an empty list and does not fall back to showing everything.
    browser()->searchField()->setText("no such thing");
    EXPECT_TRUE(entryLabels().isEmpty());
}

TEST_F(EntityEditorTest, AnEntryWhoseConditionFailsIsRefusedUntilItHolds) {
    browser()->searchField()->setText("tilemap");
    QPushButton* collider = browser()->entryButton("Tilemap Collider 2D");
    ASSERT_TRUE(collider);
    EXPECT_FALSE(collider->isEnabled());
    EXPECT_EQ(collider->toolTip(), "Requires Tilemap");
    // Qt ignores `click()` on a disabled button, so the component must still be missing
    // afterwards.
    collider->click();
    EXPECT_FALSE(entity(player).hasComponent("TilemapCollider2D"));

    // Adding the tilemap meets the collider's condition while the search text stays in force.
    // Buttons are looked up by label again after each add, so nothing here depends on an earlier
    // pointer outliving a refresh of the list.
    browser()->entryButton("Tilemap")->click();
    ASSERT_TRUE(entity(player).hasComponent("Tilemap"));
    EXPECT_FALSE(entryLabels().contains("Tilemap")); // one per entity
    ASSERT_TRUE(browser()->entryButton("Tilemap Collider 2D"));
    EXPECT_TRUE(browser()->entryButton("Tilemap Collider 2D")->isEnabled());
    browser()->entryButton("Tilemap Collider 2D")->click();
    browser()->entryButton("Tilemap Collider 2D")->click(); // colliders may repeat
    int colliders = 0;
    // Each comparison adds 0 or 1 to the count. `hasComponent` would not do, as it cannot tell one
    // collider from two.
    for (const ComponentPtr& component : entity(player).components)
        colliders += component->type() == "TilemapCollider2D";
    EXPECT_EQ(colliders, 2);
}

TEST_F(EntityEditorTest, AnEntryWithACompanionComponentIsOneUndoStep) {
    browser()->searchField()->setText("button");
    // One click adds both the button and an anchor 160 wide. If they were separate steps, the
    // single undo below would leave one of them behind.
    browser()->entryButton("Button")->click();
    ASSERT_TRUE(entity(player).hasComponent("UIButton"));
    const auto* anchor = entity(player).component<AnchorComponent>();
    ASSERT_TRUE(anchor);
    EXPECT_EQ(anchor->size.x, 160);
    store->undo();
    EXPECT_FALSE(entity(player).hasComponent("UIButton"));
    EXPECT_FALSE(entity(player).hasComponent("Anchor"));
}

TEST_F(EntityEditorTest, RecordFieldsEditOneMemberAndKeepRangesOrdered) {
    ComponentCard* sprite = nullptr;
    ComponentCard* particles = nullptr;
    for (ComponentCard* card : panel->cards()) {
        if (card->component()->type() == "SpriteRenderer")
            sprite = card;
        if (card->component()->type() == "ParticleEmitter")
            particles = card;
    }
    ASSERT_TRUE(sprite && particles);
    // Finds a number box inside one field's editor by its accessible name, or gives null.
    // Searching below the editor and not the whole card keeps equal names in other fields apart.
    const auto boxNamed = [](QWidget* editor, const QString& name) {
        for (NumberBox* box : editor->findChildren<NumberBox*>()) {
            if (box->accessibleName() == name)
                return box;
        }
        // The cast gives both returns the same type; a bare `nullptr` would make the lambda's
        // deduced return types conflict.
        return static_cast<NumberBox*>(nullptr);
    };
    // The editor changes one member of the record and must carry the other three over, so the
    // border goes from 8 on every side to 12 on the left and 8 elsewhere.
    boxNamed(sprite->editorFor("nineSliceBorder"), "Left")->setValue(12);
    const EdgeInsets border = entity(player).component<SpriteRendererComponent>()->nineSliceBorder;
    EXPECT_EQ(border.left, 12);
    EXPECT_EQ(border.top, 8);
    EXPECT_EQ(border.right, 8);
    EXPECT_EQ(border.bottom, 8);

    // Lifetime is 0.6 .. 1.2: a minimum typed above the maximum stops at it.
    boxNamed(particles->editorFor("lifetime"), "Min")->setValue(5);
    // The typed 5 is cut to the maximum of 1.2, which gives the range 1.2 to 1.2. The maximum is
    // not pushed up to make room.
    const NumberRange lifetime = entity(player).component<ParticleEmitterComponent>()->lifetime;
    EXPECT_EQ(lifetime.min, 1.2);
    EXPECT_EQ(lifetime.max, 1.2);
}

TEST_F(EntityEditorTest, TheWheelOverAnUnfocusedListScrollsInsteadOfEditing) {
    ComponentCard* body = nullptr;
    for (ComponentCard* card : panel->cards()) {
        if (card->component()->type() == "Rigidbody2D")
            body = card;
    }
    ASSERT_TRUE(body);
    auto* bodyType = qobject_cast<QComboBox*>(body->editorFor("bodyType"));
    ASSERT_TRUE(bodyType);
    const int before = bodyType->currentIndex();
    // A delta of -120 is one wheel notch downwards, which a plain combo box would normally take as
    // a step to the next entry. The list is never given the focus in this test.
    QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // `sendEvent` delivers at once, so the index and the stored value can be checked straight away
    // without running an event loop.
    QApplication::sendEvent(bodyType, &wheel);
    EXPECT_EQ(bodyType->currentIndex(), before);
    EXPECT_EQ(entity(player).component<Rigidbody2DComponent>()->bodyType, "dynamic");
}

} // namespace
} // namespace zantu::editor
