/*
 * Describes the text renderer to the component system and builds renderers that show a given text.
 * Font, wrapping, outline and placement settings sit side by side in the table, and the factory
 * changes the text alone.
 */
#include "shared/types/components/text.h"

#include "shared/types/components/component_io.h"

namespace zantu {

constexpr ComponentOptions kTextRendererOptions{
    .title = "Text Renderer",
    .category = "Core",
    .keywords = "core text renderer ui hud dialogue menu label",
};

// Font family and font asset are two separate entries, so code that changes one through its key
// must update the other as well. The lower limits follow the meaning of each value: fontSize and
// wordWrapWidth start at 1, while lineHeight allows 0 because that selects the font's natural
// height. LetterSpacing has no minimum, so negative spacing is not ruled out here.
ZANTU_DEFINE_COMPONENT(TextRendererComponent, "TextRenderer", kTextRendererOptions,
                       field("text", &TextRendererComponent::text),
                       field("fontFamily", &TextRendererComponent::fontFamily, {.label = "Font"}),
                       field("fontAssetId", &TextRendererComponent::fontAssetId),
                       field("fontSize", &TextRendererComponent::fontSize, {.min = 1}),
                       field("fontWeight", &TextRendererComponent::fontWeight,
                             {.label = "Weight", .options = {"normal", "bold"}}),
                       field("fill", &TextRendererComponent::fill, {.label = "Color", .color = true}),
                       field("align", &TextRendererComponent::align, {.options = {"left", "center", "right"}}),
                       field("wordWrap", &TextRendererComponent::wordWrap),
                       field("wordWrapWidth", &TextRendererComponent::wordWrapWidth, {.label = "Wrap width", .min = 1}),
                       field("lineHeight", &TextRendererComponent::lineHeight, {.min = 0}),
                       field("letterSpacing", &TextRendererComponent::letterSpacing, {.step = 0.5}),
                       field("stroke", &TextRendererComponent::stroke, {.label = "Outline", .color = true}),
                       field("strokeWidth", &TextRendererComponent::strokeWidth, {.min = 0, .step = 0.5}),
                       field("alpha", &TextRendererComponent::alpha,
                             {.label = "Opacity", .min = 0, .max = 1, .step = 0.01}),
                       field("anchor", &TextRendererComponent::anchor, {.step = 0.1}),
                       field("sortingLayer", &TextRendererComponent::sortingLayer, {.label = "Sort layer"}))

std::shared_ptr<TextRendererComponent> createTextRenderer(std::string text) {
    auto renderer = std::make_shared<TextRendererComponent>();
    // The parameter is taken by value and moved, so a temporary string reaches the component
    // without another copy.
    renderer->text = std::move(text);
    return renderer;
}

} // namespace zantu
