/*
 * Does vector arithmetic on either stored numbers or a linked source. Reads go through value() and
 * changes through store(), the two places that choose between the link and m_value. The changing
 * operations compute both components first and store them in one write, so a linked target's
 * writer runs once per operation.
 */
#include "runtime/core/RuntimeVector2.h"

#include <cmath>

namespace zantu::runtime {

Vector2::Vector2(double x, double y) : m_value{x, y} {}

Vector2::Vector2(zantu::Vector2 value) : m_value(value) {}

Vector2::Vector2(Reader read, Writer write)
    : m_link(std::make_shared<const Link>(Link{std::move(read), std::move(write)})) {}

zantu::Vector2 Vector2::value() const {
    return m_link ? m_link->read() : m_value;
}

void Vector2::store(zantu::Vector2 value) {
    if (m_link) {
        m_link->write(value);
    } else {
        m_value = value;
    }
}

void Vector2::setX(double x) {
    // Writes the whole vector, so on a linked one the current y is read through the link first.
    store({x, y()});
}

void Vector2::setY(double y) {
    store({x(), y});
}

double Vector2::length() const {
    return std::sqrt(lengthSquared());
}

double Vector2::lengthSquared() const {
    const auto v = value();
    return v.x * v.x + v.y * v.y;
}

Vector2 Vector2::normalized() const {
    return clone().normalize();
}

Vector2& Vector2::set(double x, double y) {
    store({x, y});
    return *this;
}

// Both operands are read before the write, so adding a vector to itself, or to one linked to the
// same source, doubles it correctly.
Vector2& Vector2::add(const Vector2& other) {
    const auto a = value();
    const auto b = other.value();
    return set(a.x + b.x, a.y + b.y);
}

Vector2& Vector2::subtract(const Vector2& other) {
    const auto a = value();
    const auto b = other.value();
    return set(a.x - b.x, a.y - b.y);
}

Vector2& Vector2::multiply(double factor) {
    const auto a = value();
    return set(a.x * factor, a.y * factor);
}

Vector2& Vector2::multiply(const Vector2& other) {
    const auto a = value();
    const auto b = other.value();
    return set(a.x * b.x, a.y * b.y);
}

Vector2& Vector2::divide(double divisor) {
    return divide(Vector2(divisor, divisor));
}

Vector2& Vector2::divide(const Vector2& other) {
    const auto a = value();
    const auto b = other.value();
    // Each axis is checked on its own: (6, 4) divided by (2, 0) gives (3, 0).
    return set(b.x == 0 ? 0 : a.x / b.x, b.y == 0 ? 0 : a.y / b.y);
}

Vector2& Vector2::normalize() {
    const double len = length();
    // Without this check a zero vector would turn into NaN.
    if (len == 0) {
        return set(0, 0);
    }
    const auto a = value();
    return set(a.x / len, a.y / len);
}

Vector2 Vector2::clone() const {
    return Vector2(value());
}

bool Vector2::equals(const Vector2& other, double epsilon) const {
    const auto a = value();
    const auto b = other.value();
    return std::abs(a.x - b.x) <= epsilon && std::abs(a.y - b.y) <= epsilon;
}

double Vector2::distance(const Vector2& a, const Vector2& b) {
    // The clone keeps subtract from writing through a's link.
    return a.clone().subtract(b).length();
}

Vector2 Vector2::lerp(const Vector2& a, const Vector2& b, double t) {
    const auto from = a.value();
    const auto to = b.value();
    return {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t};
}

double Vector2::dot(const Vector2& a, const Vector2& b) {
    const auto u = a.value();
    const auto v = b.value();
    return u.x * v.x + u.y * v.y;
}

} // namespace zantu::runtime
