#pragma once

#include "shared/types/vector2.h"

#include <functional>
#include <memory>

namespace zantu::runtime {

/// The scripting API's mutable vector.
///
/// A plain vector stores its two numbers. A linked vector stores nothing: it reads x and y through a read
/// function on every access and passes every change to a write function, which is how
/// `entity.transform.position.x = 100` moves an entity. Copies made with `clone` or `normalized` are never
/// linked; copying the object itself keeps the link (both copies then write to the same place).
class Vector2 {
public:
    /// Reads the linked value.
    using Reader = std::function<zantu::Vector2()>;
    /// Stores a new value of the linked vector.
    using Writer = std::function<void(zantu::Vector2)>;

    /// A plain vector.
    Vector2(double x = 0, double y = 0);
    /// A plain vector holding a document vector's value.
    Vector2(zantu::Vector2 value);
    /// A vector linked to a read and a write function.
    Vector2(Reader read, Writer write);

    double x() const { return value().x; }
    double y() const { return value().y; }
    void setX(double x);
    void setY(double y);
    /// The current value as a document vector.
    zantu::Vector2 value() const;
    bool linked() const { return m_link != nullptr; }

    double length() const;
    double lengthSquared() const;
    /// A normalised, unlinked copy.
    Vector2 normalized() const;
    Vector2& set(double x, double y);
    Vector2& add(const Vector2& other);
    Vector2& subtract(const Vector2& other);
    Vector2& multiply(double factor);
    /// Component-wise.
    Vector2& multiply(const Vector2& other);
    /// A zero divisor gives 0 for that component.
    Vector2& divide(double divisor);
    Vector2& divide(const Vector2& other);
    /// Divides by the length, or sets (0, 0) when the length is 0.
    Vector2& normalize();
    /// An unlinked copy.
    Vector2 clone() const;
    /// Whether each component is within epsilon of the other's.
    bool equals(const Vector2& other, double epsilon = 0x1p-52) const;
    /// The value as a plain record {x, y}.
    zantu::Vector2 toJSON() const { return value(); }

    static Vector2 zero() { return {0, 0}; }
    static Vector2 one() { return {1, 1}; }
    static Vector2 up() { return {0, -1}; }
    static Vector2 down() { return {0, 1}; }
    static Vector2 left() { return {-1, 0}; }
    static Vector2 right() { return {1, 0}; }
    static double distance(const Vector2& a, const Vector2& b);
    /// a + (b − a)·t, without clamping t.
    static Vector2 lerp(const Vector2& a, const Vector2& b, double t);
    static double dot(const Vector2& a, const Vector2& b);

private:
    struct Link {
        Reader read;
        Writer write;
    };
    void store(zantu::Vector2 value);

    zantu::Vector2 m_value;
    std::shared_ptr<const Link> m_link;
};

} // namespace zantu::runtime
