// The per-frame cost of the UI without drawing: the UI model's update (layout given) and focus navigation's
// frame with a focused button, for HUDs of 50 and 400 buttons under panels.

#include "engine/input/inputMap.h"
#include "engine/live/LiveScene.h"
#include "runtime/input/InputManager.h"
#include "runtime/ui/UIFocusNavigation.h"
#include "runtime/ui/UILayerModel.h"
#include "shared/types/components/text.h"
#include "shared/types/components/transform.h"
#include "shared/types/components/ui.h"
#include "shared/types/components/ui_button.h"
#include "shared/utils/uiLayout.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace zantu::runtime {
namespace {

/// A canvas with rows of ten buttons, each row a horizontal panel, each button labelled.
SceneData hud(int buttons) {
    SceneData scene;
    // A parent has to be added before its children: an id that isn't in the scene yet still lands
    // in parentId, but no children list gets the new entity.
    const auto add = [&scene](std::string id, std::optional<std::string> parent, std::vector<ComponentPtr> components) {
        auto entity = std::make_shared<EntityData>();
        entity->id = std::move(id);
        entity->name = entity->id;
        entity->components.push_back(createTransform({}));
        for (auto& component : components) {
            entity->components.push_back(std::move(component));
        }
        if (parent) {
            entity->parentId = *parent;
            for (std::size_t i = 0; i < scene.entities.size(); ++i) {
                if (scene.entities[i]->id == *parent) {
                    // The parent's entry is replaced at the same index by a copy with the child
                    // appended, so entity order stays as added.
                    auto copy = std::make_shared<EntityData>(*scene.entities[i]);
                    copy->children.push_back(entity->id);
                    scene.entities.set(i, copy);
                }
            }
        } else {
            scene.rootEntityIds.push_back(entity->id);
        }
        scene.entities.push_back(entity);
    };
    add("entity_canvas", std::nullopt, {createUICanvas()});
    // The row count rounds up and the column test cuts the last row short: 25 buttons give rows of
    // 10, 10 and 5. With 50 buttons the scene holds 106 entities: the canvas, 5 rows, 50 buttons
    // and 50 labels.
    for (int row = 0; row * 10 < buttons; ++row) {
        const std::string rowId = "entity_row_" + std::to_string(row);
        auto anchor = createAnchor("top-left", {1200, 40});
        // Rows are 40 high and 44 apart, leaving a gap of 4. At 400 buttons the last row (39) has
        // an offset of 1726, well beyond the 720 viewport height used below.
        anchor->offset = {10, 10 + row * 44.0};
        auto panel = createUIPanel();
        panel->layout = "horizontal";
        add(rowId, "entity_canvas", {anchor, panel});
        for (int column = 0; column < 10 && row * 10 + column < buttons; ++column) {
            const std::string id = "entity_button_" + std::to_string(row * 10 + column);
            add(id, rowId, {createAnchor("center", {110, 40}), createUIButton()});
            add(id + "_label", id, {createAnchor("stretch"), createTextRenderer("Go")});
        }
    }
    return scene;
}

void uiModelUpdate(benchmark::State& state) {
    const SceneData scene = hud(static_cast<int>(state.range(0)));
    // Resolved once, outside the timed loop, because the scene never changes; uiLayout times this
    // step by itself.
    const UIRects rects = resolveUIRects(scene, {1280, 720});
    UILayerModel model;
    model.setFocus("entity_button_3", false);
    double time = 0;
    for (auto _ : state) {
        // Total time grows by the same step that is passed as the delta, so the two stay
        // consistent.
        time += 1 / 60.0;
        model.update(scene, rects, 1 / 60.0, time, true);
        benchmark::DoNotOptimize(model.elements().data());
    }
}
BENCHMARK(uiModelUpdate)->Arg(50)->Arg(400);

void uiLayout(benchmark::State& state) {
    const SceneData scene = hud(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(resolveUIRects(scene, {1280, 720}));
    }
}
BENCHMARK(uiLayout)->Arg(50)->Arg(400);

void focusFrame(benchmark::State& state) {
    auto live = std::make_shared<LiveScene>(hud(static_cast<int>(state.range(0))));
    // Declared before the navigation, which is given a raw pointer to it, and therefore destroyed
    // after it.
    InputManager input(withDefaultDeviceBindings(InputConfiguration{}));
    UIFocusNavigation::Options options;
    options.scene = live;
    options.input = &input;
    options.viewport = {1280, 720};
    UIFocusNavigation focus(std::move(options));
    focus.focus("entity_button_3");
    for (auto _ : state) {
        // The navigation update sits between the input's begin and end, so each iteration covers
        // one complete input frame.
        input.beginFrame();
        focus.update();
        input.endFrame();
    }
    // A value of 0 reveals that focus was lost, meaning the timing no longer describes a focused
    // button.
    state.counters["focused"] = focus.focusedId() ? 1 : 0;
}
BENCHMARK(focusFrame)->Arg(50)->Arg(400);

} // namespace
} // namespace zantu::runtime

BENCHMARK_MAIN();
