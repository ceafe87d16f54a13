#pragma once

// Small UI scenes for the UI and dialogue tests: a canvas, anchored elements under it, buttons.

#include "../core/runtimeFixtures.h"

#include "shared/types/components/sprite.h"
#include "shared/types/components/text.h"
#include "shared/types/components/ui.h"
#include "shared/types/components/ui_button.h"

namespace zantu::runtime::testing {

/// An anchor at the top-left of its parent, at an offset, with a size.
inline std::shared_ptr<AnchorComponent> placeAt(double x, double y, double width, double height) {
    auto anchor = createAnchor("top-left", {width, height});
    anchor->offset = {x, y};
    return anchor;
}

/// A canvas entity at a sorting layer.
inline std::shared_ptr<EntityData> canvasEntity(std::string id, double layer = 0) {
    auto canvas = createUICanvas();
    canvas->sortingLayer = layer;
    return makeEntity(std::move(id), "Canvas", {}, std::nullopt, {canvas});
}

/// A button whose rect is centred on (cx, cy), size 40 × 20, under a parent.
inline std::shared_ptr<EntityData> buttonAt(std::string id, std::string parent, double cx, double cy) {
    return makeEntity(id, id, {}, std::move(parent), {placeAt(cx - 20, cy - 10, 40, 20), createUIButton()});
}

} // namespace zantu::runtime::testing
