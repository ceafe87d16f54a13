/*
 * Turns the registered component types into the entries of an Add Component browser, and a chosen
 * entry back into new components. The category and entry lists are each built from
 * componentTypes() on first use and then kept, so a type registered after that call is not picked
 * up. listComponentCatalogue walks categories, then entries, and keeps those that catalogueOffer
 * lists and the search text matches. componentsForEntry asks catalogueOffer again before it
 * creates anything, so an entry that was merely listed adds nothing.
 */
#include "engine/components/catalogue.h"

#include "shared/types/components/camera.h"
#include "shared/types/components/sprite.h"
#include "shared/types/components/ui.h"

#include <algorithm>
#include <cctype>

namespace zantu {

namespace {

constexpr std::string_view kImageEntry = "Image (UI)";

ComponentCatalogueEntry entryOf(const ComponentType& type) {
    return {.label = type.entryLabel,
            .category = type.category,
            .keywords = type.keywords,
            .type = type.name,
            .multiple = type.multiple,
            .requiredType = type.requiredType};
}

std::string lowerTrimmed(std::string_view text) {
    // The cast matters: std::isspace is undefined for negative values, which a plain char can hold
    // for bytes of non-ASCII text.
    const auto isSpace = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!text.empty() && isSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isSpace(text.back())) {
        text.remove_suffix(1);
    }
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
    return lower;
}

} // namespace

// The fixed names come first and stay even when no type uses them; listComponentCatalogue drops a
// heading that ends up empty. The search through the list before each push keeps a category from
// appearing twice.
const std::vector<std::string>& componentCategories() {
    static const std::vector<std::string> categories = [] {
        std::vector<std::string> ordered = {"Core", "Physics 2D", "Gameplay & World", "Rendering", "UI", "Dialogue"};
        // A type registered later under a new category still gets a heading, after the known ones.
        for (const ComponentType* type : componentTypes()) {
            if (!type->category.empty() &&
                std::find(ordered.begin(), ordered.end(), type->category) == ordered.end()) {
                ordered.push_back(type->category);
            }
        }
        return ordered;
    }();
    return categories;
}

// The list is constant once built, so the entry pointers given out by findCatalogueEntry and
// listComponentCatalogue stay valid for as long as the program runs.
const std::vector<ComponentCatalogueEntry>& componentCatalogue() {
    static const std::vector<ComponentCatalogueEntry> entries = [] {
        std::vector<ComponentCatalogueEntry> list;
        for (const ComponentType* type : componentTypes()) {
            if (type->category.empty()) {
                continue;
            }
            list.push_back(entryOf(*type));
            // This entry adds a SpriteRenderer and is not marked multiple, so an entity that
            // already has a SpriteRenderer no longer sees it.
            if (type->name == "Anchor") {
                list.push_back({.label = std::string(kImageEntry),
                                .category = "UI",
                                .keywords = "ui image picture icon sprite",
                                .type = "SpriteRenderer"});
            }
        }
        return list;
    }();
    return entries;
}

const ComponentCatalogueEntry* findCatalogueEntry(std::string_view label) {
    const auto& entries = componentCatalogue();
    const auto found = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.label == label; });
    return found == entries.end() ? nullptr : &*found;
}

std::string componentCardTitle(std::string_view type) {
    const ComponentType* known = findComponentType(type);
    return known != nullptr && !known->title.empty() ? known->title : std::string(type);
}

CatalogueOffer catalogueOffer(const ComponentCatalogueEntry& entry, const EntityData& entity) {
    CatalogueOffer offer;
    offer.listed = entry.multiple || !entity.hasComponent(entry.type);
    if (!offer.listed) {
        return offer;
    }
    // The entry stays listed but not usable, and the tooltip names the missing type.
    if (!entry.requiredType.empty() && !entity.hasComponent(entry.requiredType)) {
        offer.tooltip = "Requires " + entry.requiredType;
        return offer;
    }
    offer.usable = true;
    return offer;
}

bool matchesComponentSearch(const ComponentCatalogueEntry& entry, std::string_view searchText) {
    const std::string search = lowerTrimmed(searchText);
    // Only the search text is lowered, so keywords have to be written in lower case. The whole
    // text must occur as one piece: " Image " finds "ui image picture icon sprite", while "image
    // ui" does not.
    return search.empty() || entry.keywords.find(search) != std::string::npos;
}

std::vector<CatalogueSection> listComponentCatalogue(const EntityData& entity, std::string_view searchText) {
    std::vector<CatalogueSection> sections;
    for (const std::string& category : componentCategories()) {
        CatalogueSection section{.category = category, .entries = {}};
        for (const ComponentCatalogueEntry& entry : componentCatalogue()) {
            if (entry.category == category && catalogueOffer(entry, entity).listed &&
                matchesComponentSearch(entry, searchText)) {
                section.entries.push_back(&entry);
            }
        }
        if (!section.entries.empty()) {
            sections.push_back(std::move(section));
        }
    }
    return sections;
}

std::vector<ComponentPtr> componentsForEntry(const ComponentCatalogueEntry& entry, const EntityData& entity,
                                             const ProjectSettings& settings) {
    if (!catalogueOffer(entry, entity).usable) {
        return {};
    }
    const bool hasAnchor = entity.hasComponent("Anchor");
    // The label has to decide here, because the entry's type is plain SpriteRenderer and says
    // nothing about the Anchor that goes with it.
    if (entry.label == kImageEntry) {
        std::vector<ComponentPtr> added{createSpriteRenderer()};
        if (!hasAnchor) {
            added.push_back(createAnchor("center", {200, 64}));
        }
        return added;
    }
    const ComponentType* type = findComponentType(entry.type);
    if (type == nullptr) {
        return {};
    }
    if (entry.type == "Camera2D") {
        return {createCamera2D({settings.width, settings.height})};
    }
    std::vector<ComponentPtr> added{type->create()};
    // An existing Anchor is kept, so adding a button or panel never brings a second one or
    // replaces the layout already set.
    if (entry.type == "UIButton" && !hasAnchor) {
        added.push_back(createAnchor("center", {160, 48}));
    } else if (entry.type == "UIPanel" && !hasAnchor) {
        added.push_back(createAnchor("stretch"));
    }
    return added;
}

} // namespace zantu
