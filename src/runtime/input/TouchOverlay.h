#pragma once

#include <string>
#include <vector>

namespace zantu {

/// One drawn part of the on-screen touch controls. Positions and sizes are in displayed surface pixels
/// (logical sizes already multiplied by the render scale), relative to the surface's top-left corner.
struct TouchOverlayShape {
    enum class Kind {
        /// A pad direction: a rounded square.
        PadButton,
        /// The analog stick's base circle.
        StickBase,
        /// The analog stick's knob, drawn over its base.
        StickKnob,
        /// An action button: a circle showing its label.
        Button,
    };
    Kind kind = Kind::Button;
    /// The touch control it shows: "up", "down", "left", "right", a button id, or "stick" for the stick parts.
    std::string control;
    double centerX = 0;
    double centerY = 0;
    double width = 0;
    double height = 0;
    /// Corner radius of a rounded square; circles use half their width.
    double cornerRadius = 0;
    /// Text drawn in the middle (a button's label or a pad arrow); may be empty.
    std::string label;
    /// Colours as "#rrggbbaa".
    std::string background;
    std::string borderColor;
    double borderWidth = 0;
    /// The whole shape's opacity, 0..1.
    double opacity = 1;
    /// Its control is held (the background is then the highlight colour).
    bool highlighted = false;
};

/// The touch control layer the renderer draws above the game: transparent to pointer input, unselectable.
struct TouchOverlay {
    /// Stacking level above the game surface.
    int stackingLevel = 25;
    /// Label text style: white, bold, this many pixels of the system font.
    std::string textColor = "#ffffff";
    double fontSize = 15;
    bool boldText = true;
    /// Drawn in order.
    std::vector<TouchOverlayShape> shapes;
};

} // namespace zantu
