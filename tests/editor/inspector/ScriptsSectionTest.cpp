// The Scripts section of the inspector: the property editors of every kind, reordering and the script list.
#include "editor/inspector/ScriptsSection.h"
#include "editor/inspector/InspectorFields.h"
#include "inspectorTestSupport.h"
#include "shared/types/components/script.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSlider>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

namespace zantu::editor {
namespace {

// Builds the stored form of one exposed property. The label equals the name, so tests can compare
// row labels with property names. `extra` is merged last, which lets it add keys such as `min` or
// `options` and also replace the basic ones.
Json property(std::string name, std::string type, Json defaultValue, Json extra = Json::object()) {
    Json p = {{"name", name}, {"label", name}, {"type", type}, {"defaultValue", defaultValue}};
    p.update(extra);
    return p;
}

// Leaves `scriptProperties` out altogether when none are given, so images and sounds carry no such
// key. An empty array would still write it.
Json asset(std::string id, std::string name, std::string type, Json properties = nullptr) {
    Json a = {{"id", id}, {"name", name}, {"type", type}, {"mimeType", "text/plain"}, {"src", ""}, {"size", 0}};
    if (!properties.is_null())
        a["scriptProperties"] = properties;
    return a;
}

// Sets up a player whose script exposes each kind of property, plus at least one matching target
// for every reference list: another entity, a prefab, an image, a sound and a data file. Edits run
// from a property's editor into the stored script, where the tests read them back.
class ScriptsSectionTest : public testing::InspectorFixture {
protected:
    void SetUp() override {
        Scene scene(Scene::create("Main"));
        player = scene.createEntity("Player")->id;
        enemy = scene.createEntity("Enemy")->id;
        auto script = createScript("asset_mover");
        script->properties["title"] = "Hero"; // stored; every other property shows its default
        scene.updateComponent(player, script);
        scriptId = script->id;
        // `speed` has both a minimum and a maximum and is edited with a slider; `jump` has no
        // maximum and gets a plain number box. The tests cast the editors accordingly, so changing
        // these limits changes the widget type they must expect.
        const Json properties = Json::array({
            property("speed", "number", 2, {{"min", 0}, {"max", 10}, {"step", 0.5}}),
            property("jump", "number", 12, {{"min", 0}, {"step", 0.5}}),
            property("title", "string", "Player"),
            property("flip", "boolean", false),
            property("offset", "vector2", {{"x", 1}, {"y", 2}}),
            property("mode", "enum", "walk", {{"options", {"walk", "run"}}}),
            property("target", "entity", nullptr),
            property("spawn", "prefab", nullptr),
            property("icon", "texture", nullptr),
            property("sound", "audio", nullptr),
            property("data", "asset", nullptr),
        });
        // The order matters: Mover.ts is the first script in the list, which is the one the add
        // button picks. `openWith` turns the prefab name "Coin" into the id "prefab_Coin".
        openWith(scene,
                 {asset("asset_mover", "Mover.ts", "script", properties), asset("asset_png", "hero.png", "image"),
                  asset("asset_ogg", "jump.ogg", "audio"), asset("asset_json", "level.json", "json"),
                  asset("asset_other", "Other.ts", "script", Json::array({property("hp", "number", 3)}))},
                 {"Coin"});
        store->selectEntity(player);
    }

    ScriptCard* card() { return panel->scriptsSection()->cards().at(0); }
    /// The player's script as stored now.
    const ScriptComponent* lastScript() {
        for (const ComponentPtr& component : entity(player).components) {
            if (const auto* found = componentAs<ScriptComponent>(component.get()))
                return found;
        }
        return nullptr;
    }
    /// Picks the entry with this label in a reference list, as a user would.
    static void pick(ReferencePicker* picker, const QString& label) {
        // The list is filled before it is searched, as its entries depend on what the project
        // holds at that moment.
        picker->populate();
        const int index = picker->findText(label);
        // A failed assertion leaves this helper but not the calling test, so the label is printed
        // to show which pick went wrong.
        ASSERT_GE(index, 0) << label.toStdString();
        picker->setCurrentIndex(index);
        // Qt emits `activated` for a user's choice but not for `setCurrentIndex`, so it is sent by
        // hand; otherwise the choice would not be written.
        emit picker->activated(index);
    }
    static QStringList entries(ReferencePicker* picker) {
        picker->populate();
        QStringList labels;
        for (int i = 0; i < picker->count(); ++i)
            labels << picker->itemText(i);
        return labels;
    }

    std::string player, enemy, scriptId;
};

TEST_F(ScriptsSectionTest, ShowsOneEditorPerExposedPropertyWithStoredValuesOrDefaults) {
    ASSERT_EQ(panel->scriptsSection()->cards().size(), 1u);
    EXPECT_EQ(card()->propertyLabels(), (QStringList{"speed", "jump", "title", "flip", "offset", "mode", "target",
                                                     "spawn", "icon", "sound", "data"}));
    EXPECT_EQ(qobject_cast<QLineEdit*>(card()->propertyEditor("title"))->text(), "Hero");
    // The script stores no `speed`, so the slider's box shows the declared default of 2, whereas
    // the stored "Hero" above wins over the default "Player".
    EXPECT_EQ(static_cast<SliderNumberField*>(card()->propertyEditor("speed"))->box()->value(), 2);
    EXPECT_EQ(static_cast<PairField*>(card()->propertyEditor("offset"))->second(), 2);
    // Reference lists offer only their kind; an entity never offers itself.
    const auto picker = [&](const char* name) { return static_cast<ReferencePicker*>(card()->propertyEditor(name)); };
    EXPECT_EQ(entries(picker("target")), (QStringList{"None", "Enemy"}));
    EXPECT_EQ(entries(picker("spawn")), (QStringList{"None", "Coin"}));
    EXPECT_EQ(entries(picker("icon")), (QStringList{"None", "hero.png"}));
    EXPECT_EQ(entries(picker("sound")), (QStringList{"None", "jump.ogg"}));
    // A general asset property takes the image, the sound and the JSON file, but the two scripts
    // in the project are not offered.
    EXPECT_EQ(entries(picker("data")), (QStringList{"None", "hero.png", "jump.ogg", "level.json"}));
}

TEST_F(ScriptsSectionTest, EachEditWritesExactlyThatPropertyAndUndoesInOneStep) {
    struct Case {
        const char* property;
        std::function<void(QWidget*)> edit;
        Json expected;
    };
    // Every case gives a property, the action a user would take and the value expected in storage.
    // For `offset` only x is edited, yet the stored value is the full pair: -4 with the default 2
    // for y, although the script had no `offset` before.
    const std::vector<Case> cases = {
        {"jump", [](QWidget* w) { static_cast<NumberBox*>(w)->setValue(7.5); }, 7.5},
        {"title",
         [](QWidget* w) {
             auto* line = static_cast<QLineEdit*>(w);
             line->setText("Knight");
             emit line->editingFinished();
         },
         "Knight"},
        {"flip", [](QWidget* w) { static_cast<QCheckBox*>(w)->setChecked(true); }, true},
        {"offset", [](QWidget* w) { static_cast<PairField*>(w)->firstBox()->setValue(-4); }, {{"x", -4}, {"y", 2}}},
        {"mode",
         [](QWidget* w) {
             auto* list = static_cast<QComboBox*>(w);
             list->setCurrentIndex(1);
             emit list->activated(1);
         },
         "run"},
        {"target", [](QWidget* w) { pick(static_cast<ReferencePicker*>(w), "Enemy"); }, nullptr},
        {"spawn", [](QWidget* w) { pick(static_cast<ReferencePicker*>(w), "Coin"); }, "prefab_Coin"},
        {"icon", [](QWidget* w) { pick(static_cast<ReferencePicker*>(w), "hero.png"); }, "asset_png"},
        {"sound", [](QWidget* w) { pick(static_cast<ReferencePicker*>(w), "jump.ogg"); }, "asset_ogg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.property);
        // A copy of the whole map, so it stays valid while the store moves on. Comparing whole
        // maps also catches an edit that touches a neighbouring property.
        const auto before = lastScript()->properties;
        now += 10'000; // a pause before each edit: no merging with the previous case
        // The editor is looked up for each case, so a card refreshed by the previous undo does no
        // harm.
        c.edit(card()->propertyEditor(c.property));
        auto expected = before;
        // The enemy's id is created in `SetUp`, so `target` is compared with it here and not with
        // the value in the table.
        expected[c.property] = c.property == std::string("target") ? Json(enemy) : c.expected;
        EXPECT_EQ(lastScript()->properties, expected);
        store->undo();
        EXPECT_EQ(lastScript()->properties, before);
    }
}

TEST_F(ScriptsSectionTest, ASliderDragIsOneUndoStep) {
    auto* field = static_cast<SliderNumberField*>(card()->propertyEditor("speed"));
    QSlider* slider = field->slider();
    // Pressing the slider opens the gesture and releasing it closes it. All values set in between
    // belong to one history step, however slowly they arrive.
    slider->setSliderDown(true);
    for (int position = 1; position <= 6; ++position) {
        now += 1000; // slower than the merge window: only the gesture groups them
        slider->setValue(position);
    }
    slider->setSliderDown(false);
    // With a minimum of 0 and a step of 0.5, slider position 6 stands for 3.0.
    EXPECT_EQ(lastScript()->properties.at("speed"), 3.0);
    // A transaction left open after the release would draw later, unrelated edits into the same
    // undo step.
    EXPECT_FALSE(store->inHistoryTransaction());
    store->undo();
    // Undo removes the key again instead of storing the default 2, so the property goes back to
    // being unset.
    EXPECT_EQ(lastScript()->properties.count("speed"), 0u);
    EXPECT_EQ(lastScript()->properties.at("title"), "Hero");
}

TEST_F(ScriptsSectionTest, ChoosingAnotherScriptResetsItsPropertiesAndRows) {
    pick(card()->scriptList(), "Other.ts");
    EXPECT_EQ(*lastScript()->scriptAssetId, "asset_other");
    // The old values are dropped and the new script's defaults are written: "title" is gone and
    // `hp` is stored as 3, not merely shown.
    EXPECT_EQ(lastScript()->properties, (std::map<std::string, Json, std::less<>>{{"hp", 3}}));
    EXPECT_EQ(card()->propertyLabels(), QStringList{"hp"});
    // The list also offers built-in scripts, identified by a prefixed id instead of a project
    // asset. This one has no property rows, so those of the previous script must disappear.
    pick(card()->scriptList(), "Platformer Controller");
    EXPECT_EQ(*lastScript()->scriptAssetId, "builtin:platformer-controller");
    EXPECT_TRUE(card()->propertyLabels().isEmpty());
}

TEST_F(ScriptsSectionTest, ScriptsAreAddedAndReorderedByTheirButtons) {
    panel->scriptsSection()->addButton()->click();
    ScriptsSection* section = panel->scriptsSection();
    ASSERT_EQ(section->cards().size(), 2u);
    ScriptCard* first = section->cards()[0];
    ScriptCard* second = section->cards()[1];
    EXPECT_EQ(*second->script().scriptAssetId, "asset_mover"); // the project's first script asset
    // The ends of the run order are closed: the first script cannot run earlier and the last
    // cannot run later. After the swap below, the button that was disabled on `first` has to
    // become available.
    EXPECT_FALSE(buttonNamed(first, "Run earlier")->isEnabled());
    EXPECT_FALSE(buttonNamed(second, "Run later")->isEnabled());
    buttonNamed(first, "Run later")->click();
    ASSERT_EQ(section->cards().size(), 2u);
    EXPECT_EQ(section->cards()[0], second); // the cards follow the new run order and are kept
    EXPECT_EQ(section->cards()[1], first);
    // The moved card must still edit the script it was made for; checking the id shows that the
    // script moved along with its card.
    EXPECT_EQ(section->cards()[1]->script().id, scriptId);
    EXPECT_TRUE(buttonNamed(first, "Run earlier")->isEnabled());
    buttonNamed(first, "Remove script")->click();
    EXPECT_EQ(section->cards().size(), 1u);
}

TEST_F(ScriptsSectionTest, AnEditFinishingAfterItsEntityIsGoneWritesNothing) {
    // Typing in a field, then deleting the entity from the hierarchy: the field finishes as it loses focus.
    auto* title = qobject_cast<QLineEdit*>(card()->propertyEditor("title"));
    title->setText("Late");
    store->deleteSelection();
    // Makes sure the entity is really gone, as the check below would mean little if the deletion
    // had not worked.
    ASSERT_EQ(store->getState().activeScene()->findEntity(player), nullptr);
    EXPECT_NO_THROW(emit title->editingFinished());
    // This undo has to bring the entity back, which works only if the late edit added no step of
    // its own. "Hero" then shows that "Late" was never stored.
    store->undo();
    EXPECT_EQ(lastScript()->properties.at("title"), "Hero");
}

} // namespace
} // namespace zantu::editor
