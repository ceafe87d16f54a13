#pragma once

#include "shared/types/components/component.h"
#include "shared/types/project.h"
#include "shared/types/scene.h"

#include <string>
#include <string_view>
#include <vector>

namespace zantu {

/// One entry of the inspector's Add Component browser.
struct ComponentCatalogueEntry {
    /// The label shown ("Box Collider 2D", "Image (UI)", "Button").
    std::string label = {};
    std::string category = {};
    /// The search text matches when it occurs inside these words.
    std::string keywords = {};
    /// The component type the entry adds (and whose presence can hide the entry).
    std::string type = {};
    /// Offered again while the entity already has a component of `type` (colliders).
    bool multiple = false;
    /// The entry is shown but cannot be used while the entity lacks a component of this type.
    std::string requiredType = {};
};

/// The Add Component categories in the order the inspector shows them.
const std::vector<std::string>& componentCategories();

/// Every Add Component entry, in catalogue order: the registered types that have a category, plus the
/// "Image (UI)" entry (a sprite with an anchor) after "Anchor".
const std::vector<ComponentCatalogueEntry>& componentCatalogue();

/// The entry with this label, or null.
const ComponentCatalogueEntry* findCatalogueEntry(std::string_view label);

/// The inspector card title of a component type; a type this program does not know shows its own name.
std::string componentCardTitle(std::string_view type);

/// How an entry is offered for one entity.
struct CatalogueOffer {
    /// Listed at all: false for a single-instance type the entity already has.
    bool listed = false;
    /// Can be used now; a listed entry that cannot carries a tooltip saying why ("Requires Tilemap").
    bool usable = false;
    std::string tooltip = {};
};
CatalogueOffer catalogueOffer(const ComponentCatalogueEntry& entry, const EntityData& entity);

/// Whether an entry matches the browser's search text: the text, trimmed and in lower case, is empty or
/// occurs inside the entry's keywords.
bool matchesComponentSearch(const ComponentCatalogueEntry& entry, std::string_view searchText);

/// One category of the browser with the entries listed in it.
struct CatalogueSection {
    std::string category = {};
    std::vector<const ComponentCatalogueEntry*> entries = {};
};

/// The browser's contents for an entity and a search text: the categories in order, each with the entries
/// that are listed for the entity and match the search; categories without a listed entry are left out.
std::vector<CatalogueSection> listComponentCatalogue(const EntityData& entity, std::string_view searchText);

/// The components an entry adds, in the order to hand them to the store's `updateComponent`: the type's
/// default record, except that "Camera 2D" takes the project's resolution as its viewport, and "Image
/// (UI)", "Button" and "Panel" also add an Anchor (centre 200 x 64, centre 160 x 48, stretch) when the
/// entity has none. An entry the entity cannot take now (see catalogueOffer) adds nothing.
std::vector<ComponentPtr> componentsForEntry(const ComponentCatalogueEntry& entry, const EntityData& entity,
                                             const ProjectSettings& settings);

} // namespace zantu
