/*
 * Checks which components an editor can offer for an entity and what choosing one of them adds.
 * The tests build a throwaway entity, ask for the sections that match a search, and compare the
 * labels. A label leads to a catalogue entry through findCatalogueEntry, and that entry is then
 * passed with the entity to catalogueOffer, which says whether it is listed and usable, or to
 * componentsForEntry, which builds the new components. The entity's existing components influence
 * both answers, so nearly every case starts from entityWith. No state is shared between the tests.
 */
#include "engine/components/catalogue.h"

#include "shared/types/components/camera.h"
#include "shared/types/components/colliders.h"
#include "shared/types/components/sprite.h"
#include "shared/types/components/tilemap.h"
#include "shared/types/components/transform.h"
#include "shared/types/components/ui.h"
#include "shared/types/components/ui_button.h"

#include <gtest/gtest.h>

namespace zantu {
namespace {

// Puts a Transform first and the given components after it, so a test names only what matters to
// it. The vector is taken by value, which lets the pointers be moved out without disturbing the
// caller's own list.
EntityData entityWith(std::vector<ComponentPtr> components) {
    EntityData entity;
    entity.id = "entity_1";
    entity.components.push_back(createTransform());
    for (auto& component : components) {
        entity.components.push_back(std::move(component));
    }
    return entity;
}

// Flattens the sections into one list of labels. The order across sections is kept but the
// boundaries are lost, so tests that care about the number of sections check sections.size()
// separately.
std::vector<std::string> labelsOf(const std::vector<CatalogueSection>& sections) {
    std::vector<std::string> labels;
    for (const auto& section : sections) {
        for (const auto* entry : section.entries) {
            labels.push_back(entry->label);
        }
    }
    return labels;
}

TEST(ComponentCatalogue, EntriesByCategoryInCatalogueOrder) {
    EXPECT_EQ(componentCategories(),
              (std::vector<std::string>{"Core", "Physics 2D", "Gameplay & World", "Rendering", "UI", "Dialogue"}));
    // An empty search filters nothing, and an entity with only a Transform already holds none of
    // the listed types. This is therefore the full catalogue, with one section for each of the six
    // categories. Adding or moving an entry means updating the label list below.
    const auto sections = listComponentCatalogue(entityWith({}), "");
    ASSERT_EQ(sections.size(), 6u);
    EXPECT_EQ(labelsOf(sections),
              (std::vector<std::string>{"Sprite Renderer", "Text Renderer", "Camera 2D", "Rigidbody 2D",
                                        "Box Collider 2D", "Circle Collider 2D", "Capsule Collider 2D",
                                        "Polygon Collider 2D", "Edge Collider 2D", "Composite Collider 2D",
                                        "Tilemap Collider 2D", "Animator", "Audio Source", "Tilemap",
                                        "Particle Emitter", "Parallax Layer", "Light 2D", "UI Canvas", "Anchor",
                                        "Image (UI)", "Button", "Hover Animation", "Panel", "Dialogue Box"}));
    // Lookup goes by the exact label shown to the user, not by the component type: this entry adds
    // a SpriteRenderer and an Anchor, and neither name finds it.
    const auto* image = findCatalogueEntry("Image (UI)");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->keywords, "ui image picture icon sprite");
    // Transform and Script have no entry, and the lookup answers null instead of throwing. Callers
    // must check the pointer before using it.
    EXPECT_EQ(findCatalogueEntry("Transform"), nullptr);
    EXPECT_EQ(findCatalogueEntry("Script"), nullptr);
}

TEST(ComponentCatalogue, CardTitles) {
    struct Case {
        const char* type;
        const char* title;
    };
    // Card titles are keyed by type and can differ from the catalogue label: UIButton is titled
    // "UI Button" here but is offered as "Button". A type with no known title comes back
    // unchanged, so "FutureThing" is not split into words.
    const Case cases[] = {{"Transform", "Transform"},         {"Camera2D", "Camera 2D"},
                          {"UIButton", "UI Button"},          {"UIHoverAnimation", "UI Hover Animation"},
                          {"TilemapCollider2D", "Tilemap Collider 2D"}, {"FutureThing", "FutureThing"}};
    for (const Case& c : cases) {
        EXPECT_EQ(componentCardTitle(c.type), c.title);
    }
}

TEST(ComponentCatalogue, SingleInstanceEntriesDisappearOnceTheEntityHasTheType) {
    // The three components cover different outcomes. The SpriteRenderer hides both "Sprite
    // Renderer" and "Image (UI)", because the image entry would add a second one. The Anchor hides
    // only its own entry: "Button" also brings an Anchor, yet stays listed because its main type,
    // UIButton, is absent. A box collider hides nothing, since an entity may hold several.
    const EntityData entity = entityWith({createSpriteRenderer(), createBoxCollider2D(), createAnchor()});
    const auto labels = labelsOf(listComponentCatalogue(entity, ""));
    const auto listed = [&](const char* label) { return std::find(labels.begin(), labels.end(), label) != labels.end(); };
    EXPECT_FALSE(listed("Sprite Renderer"));
    EXPECT_FALSE(listed("Image (UI)"));
    EXPECT_FALSE(listed("Anchor"));
    EXPECT_TRUE(listed("Box Collider 2D"));
    EXPECT_TRUE(listed("Button"));
}

TEST(ComponentCatalogue, TilemapColliderRequiresATilemap) {
    const auto* entry = findCatalogueEntry("Tilemap Collider 2D");
    ASSERT_NE(entry, nullptr);
    // Being listed and being usable are separate answers. With no Tilemap the entry still appears,
    // and its tooltip names the missing requirement.
    const CatalogueOffer without = catalogueOffer(*entry, entityWith({}));
    EXPECT_TRUE(without.listed);
    EXPECT_FALSE(without.usable);
    EXPECT_EQ(without.tooltip, "Requires Tilemap");
    // The requirement is enforced here as well as in the offer, so asking for the components of an
    // unusable entry yields an empty list, not a collider without its tilemap.
    EXPECT_TRUE(componentsForEntry(*entry, entityWith({}), ProjectSettings{}).empty());

    const EntityData withTilemap = entityWith({createTilemap()});
    EXPECT_TRUE(catalogueOffer(*entry, withTilemap).usable);
    const auto added = componentsForEntry(*entry, withTilemap, ProjectSettings{});
    // The size is asserted, not just expected, because the next line indexes the first element.
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0]->type(), "TilemapCollider2D");
}

TEST(ComponentCatalogue, SearchIsTrimmedCaseInsensitiveAndMatchesKeywords) {
    struct Case {
        const char* search;
        std::vector<std::string> labels;
    };
    // "  LIGHT " matches only after trimming and case folding. "torch" is not part of the label
    // "Light 2D", so it can match only through the keywords. "hud" finds two entries, which come
    // back in catalogue order, and a search with no match gives no labels.
    const Case cases[] = {
        {"  LIGHT ", {"Light 2D"}},
        {"torch", {"Light 2D"}},
        {"hud", {"Text Renderer", "UI Canvas"}},
        {"no such component", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.search);
        const auto sections = listComponentCatalogue(entityWith({}), c.search);
        EXPECT_EQ(labelsOf(sections), c.labels);
    }
    // Sections without a match are left out, not returned empty: "collider" leaves one of the six.
    EXPECT_EQ(listComponentCatalogue(entityWith({}), "collider").size(), 1u);
}

TEST(ComponentCatalogue, WhatEachEntryAdds) {
    ProjectSettings settings;
    settings.width = 640;
    settings.height = 360;
    // One row pairs an entry with what the entity already has, beyond its Transform, and the types
    // that must be added, in order.
    struct Case {
        const char* entry;
        std::vector<ComponentPtr> existing;
        std::vector<std::string> addedTypes;
    };
    // The UI entries bring an Anchor only when the entity lacks one, so an existing "top-left"
    // anchor is neither replaced nor doubled. The main component comes before the Anchor, an order
    // the at(1) lookups below depend on. The last two rows contrast a repeatable type with a
    // single-instance one: a second box collider is added, while a second SpriteRenderer gives an
    // empty list.
    const std::vector<Case> cases = {
        {"Sprite Renderer", {}, {"SpriteRenderer"}},
        {"Image (UI)", {}, {"SpriteRenderer", "Anchor"}},
        {"Image (UI)", {createAnchor("top-left")}, {"SpriteRenderer"}},
        {"Button", {}, {"UIButton", "Anchor"}},
        {"Button", {createAnchor("top-left")}, {"UIButton"}},
        {"Panel", {}, {"UIPanel", "Anchor"}},
        {"Box Collider 2D", {createBoxCollider2D()}, {"BoxCollider2D"}},
        {"Sprite Renderer", {createSpriteRenderer()}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        const auto* entry = findCatalogueEntry(c.entry);
        ASSERT_NE(entry, nullptr);
        std::vector<std::string> types;
        for (const auto& component : componentsForEntry(*entry, entityWith(c.existing), settings)) {
            types.push_back(std::string(component->type()));
        }
        EXPECT_EQ(types, c.addedTypes);
    }

    // A new camera takes its viewport from the project settings, so the 640 by 360 set above must
    // reach the component.
    const auto camera = componentsForEntry(*findCatalogueEntry("Camera 2D"), entityWith({}), settings);
    EXPECT_EQ(componentAs<Camera2DComponent>(camera.at(0).get())->viewport, (Vector2{640, 360}));

    // The default anchor depends on the entry that brings it: an image is centred at 200 by 64, a
    // button is centred at 160 by 48, and a panel stretches.
    const auto image = componentsForEntry(*findCatalogueEntry("Image (UI)"), entityWith({}), settings);
    const auto* imageAnchor = componentAs<AnchorComponent>(image.at(1).get());
    EXPECT_EQ(imageAnchor->point, "center");
    EXPECT_EQ(imageAnchor->size, (Vector2{200, 64}));
    const auto button = componentsForEntry(*findCatalogueEntry("Button"), entityWith({}), settings);
    const auto* buttonAnchor = componentAs<AnchorComponent>(button.at(1).get());
    EXPECT_EQ(buttonAnchor->point, "center");
    EXPECT_EQ(buttonAnchor->size, (Vector2{160, 48}));
    const auto panel = componentsForEntry(*findCatalogueEntry("Panel"), entityWith({}), settings);
    EXPECT_EQ(componentAs<AnchorComponent>(panel.at(1).get())->point, "stretch");

    // Every collider added gets its own id.
    const auto first = componentsForEntry(*findCatalogueEntry("Box Collider 2D"), entityWith({}), settings);
    const auto second = componentsForEntry(*findCatalogueEntry("Box Collider 2D"), entityWith({}), settings);
    EXPECT_NE(first.at(0)->id, second.at(0)->id);
}

} // namespace
} // namespace zantu
