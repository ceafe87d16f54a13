#pragma once

namespace zantu {

/// A point or size in the document: two numbers `x` and `y`.
struct Vector2 {
    double x = 0;
    double y = 0;
    friend bool operator==(const Vector2&, const Vector2&) = default;
};

} // namespace zantu
