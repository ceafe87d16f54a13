#pragma once

#include "shared/types/components/component.h"
#include "shared/types/vector2.h"

#include <string>

namespace zantu {

/// Draws a line or block of text; scripts may change `text` at run time.
struct TextRendererComponent final : ComponentOf<TextRendererComponent> {
    std::string text = "Text";
    /// A CSS font family list; for a project font, that font's family name.
    std::string fontFamily = "Arial, sans-serif";
    /// The `font` asset behind `fontFamily`, kept in step with it so that builds can collect the font.
    Nullable<std::string> fontAssetId;
    double fontSize = 32;
    /// "normal" or "bold".
    std::string fontWeight = "normal";
    std::string fill = "#ffffff";
    /// "left", "center" or "right".
    std::string align = "left";
    bool wordWrap = false;
    double wordWrapWidth = 420;
    /// Pixels; 0 lets the font choose its natural line height.
    double lineHeight = 0;
    double letterSpacing = 0;
    /// Outline colour and width.
    std::string stroke = "#000000";
    double strokeWidth = 0;
    double alpha = 1;
    Vector2 anchor{0.5, 0.5};
    double sortingLayer = 100;
};

ZANTU_DECLARE_COMPONENT(TextRendererComponent);

/// A default text renderer showing `text`.
std::shared_ptr<TextRendererComponent> createTextRenderer(std::string text = "Text");

} // namespace zantu
