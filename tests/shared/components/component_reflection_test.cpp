// What the inspector, scripts and the copy operations learn from the component declarations.

#include "shared/types/components/camera.h"
#include "shared/types/components/composite_shapes.h"
#include "shared/types/components/particles.h"
#include "shared/utils/json.h"

#include <gtest/gtest.h>

#include <set>

namespace zantu {
namespace {

// Checks the field descriptions that the registry holds for each component type, found by type
// name and then by field name. The tests compare them with the keys actually written, with the
// expected limits, labels and reference marks, and use them to get and set values on live
// components. The helper below resolves one description and names the type or field that was not
// found. The last test covers the range helpers, which keep a minimum from passing its maximum.
const FieldInfo& fieldOf(const char* type, const char* name) {
    const ComponentType* known = findComponentType(type);
    EXPECT_NE(known, nullptr) << type;
    const FieldInfo* field = known->fields->find(name);
    EXPECT_NE(field, nullptr) << type << "." << name;
    return *field;
}

TEST(ComponentReflection, EveryWrittenKeyIsAReflectedField) {
    for (const ComponentType* type : componentTypes()) {
        const Json written = writeComponent(*type->create());
        for (const auto& [key, value] : written.items()) {
            if (key != "type") {
                // A key written without a description would be invisible to code that works from
                // the field list. The type key is left out because it names the record and is not
                // a field of it.
                EXPECT_NE(type->fields->find(key), nullptr) << type->name << "." << key;
            }
        }
    }
}

TEST(ComponentReflection, EntityReferencesAreMarkedWhereTheyAreDeclared) {
    std::set<std::string> marked;
    for (const ComponentType* type : componentTypes()) {
        for (const FieldInfo& field : type->fields->fields) {
            if (field.meta.entityReference) {
                marked.insert(type->name + "." + field.name);
            }
        }
    }
    // The sets must match exactly, so a mark too many fails like a missing one. For the button the
    // mark sits on navigation as a whole, not on its four directions.
    const std::set<std::string> expected = {"Camera2D.followTargetId",       "DialogueBox.textEntityId",
                                            "DialogueBox.speakerEntityId",   "DialogueBox.choicesContainerId",
                                            "UIButton.navigation",           "Script.properties"};
    EXPECT_EQ(marked, expected);
}

TEST(ComponentReflection, InspectorMetadata) {
    struct Case {
        const char* type;
        const char* field;
        // An empty value means that no limit is declared, which differs from a limit of 0.
        std::optional<double> min;
        std::optional<double> max;
        std::optional<double> step;
        const char* label;
    };
    const Case cases[] = {
        {"SpriteRenderer", "alpha", 0, 1, 0.01, "Opacity"},
        {"Rigidbody2D", "restitution", std::nullopt, std::nullopt, 0.05, "Bounce"},
        {"Rigidbody2D", "fixedRotation", std::nullopt, std::nullopt, std::nullopt, "Freeze rotation"},
        {"Animator", "autoplay", std::nullopt, std::nullopt, std::nullopt, "Play on start"},
        {"EdgeCollider2D", "edgeRadius", 0.5, std::nullopt, 0.5, "Radius"},
        {"BoxCollider2D", "oneWayTolerance", 0, std::nullopt, 0.5, "Tolerance"},
        {"Light2D", "source", -1, 1, 0.05, nullptr},
        {"UIHoverAnimation", "hoverRotation", -360, 360, 0.5, "Rotation"},
        {"Tilemap", "columns", 1, std::nullopt, std::nullopt, nullptr},
        {"TextRenderer", "fontSize", 1, std::nullopt, std::nullopt, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + "." + c.field);
        const FieldMeta& meta = fieldOf(c.type, c.field).meta;
        EXPECT_EQ(meta.min, c.min);
        EXPECT_EQ(meta.max, c.max);
        EXPECT_EQ(meta.step, c.step);
        // A missing label is compared as empty text, which also keeps null pointers out of the
        // string comparison.
        EXPECT_STREQ(meta.label != nullptr ? meta.label : "", c.label != nullptr ? c.label : "");
    }
    const FieldMeta& rate = fieldOf("AudioSource", "playbackRate").meta;
    // The offered range is separate from the hard limits: 0.25 to 4 is offered here, while no
    // minimum is declared.
    EXPECT_EQ(rate.offeredMin, 0.25);
    EXPECT_EQ(rate.offeredMax, 4);
    EXPECT_FALSE(rate.min.has_value());
    EXPECT_EQ(fieldOf("Rigidbody2D", "bodyType").meta.options,
              (std::vector<std::string_view>{"dynamic", "static", "kinematic"}));
    EXPECT_EQ(fieldOf("Anchor", "point").meta.options.size(), 10u);
    EXPECT_TRUE(fieldOf("SpriteRenderer", "tint").meta.color);
    EXPECT_EQ(compositeShapeInfo("circle")->find("radius")->meta.min, 1);
    // An unknown shape type has no description and gives null, so callers must check before
    // looking up a field.
    EXPECT_EQ(compositeShapeInfo("triangle"), nullptr);
}

TEST(ComponentReflection, FieldsAreReadAndWrittenByName) {
    const ComponentType* type = findComponentType("Camera2D");
    // The static cast is unchecked and relies on the registry creating the class that belongs to
    // this name.
    auto camera = std::static_pointer_cast<Camera2DComponent>(type->create());
    const FieldInfo* follow = type->fields->find("followTargetId");
    // An empty optional reads as JSON null.
    EXPECT_EQ(follow->get(camera.get()), Json(nullptr));
    EXPECT_TRUE(follow->set(camera.get(), "entity_9"));
    EXPECT_EQ(*camera->followTargetId, "entity_9");
    // A number does not fit an id field: set reports false and the earlier value stays, as the
    // next line confirms.
    EXPECT_FALSE(follow->set(camera.get(), 12));
    EXPECT_EQ(*camera->followTargetId, "entity_9");

    auto emitter = std::make_shared<ParticleEmitterComponent>();
    const FieldInfo* lifetime = findComponentType("ParticleEmitter")->fields->find("lifetime");
    // A nested record is set in one go from a JSON object.
    EXPECT_TRUE(lifetime->set(emitter.get(), Json{{"min", 2}, {"max", 3}}));
    EXPECT_EQ(emitter->lifetime, numberRange(2, 3));
}

TEST(ComponentReflection, RangesKeepTheirMinimumAtMostTheirMaximum) {
    const NumberRange range = numberRange(1, 2);
    // A minimum of 5 would pass the maximum of 2, so it stops at 2. The edited end gives way and
    // the other end is not moved.
    EXPECT_EQ(withRangeMin(range, 5), numberRange(2, 2));
    EXPECT_EQ(withRangeMin(range, 0.5), numberRange(0.5, 2));
    // The same from the other side: a maximum of 0 stops at the minimum of 1.
    EXPECT_EQ(withRangeMax(range, 0), numberRange(1, 1));
    EXPECT_EQ(withRangeMax(range, 9), numberRange(1, 9));
}

} // namespace
} // namespace zantu
