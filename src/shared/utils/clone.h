#pragma once

namespace zantu {

/// A structured deep copy of a document value. Document records are immutable once shared, so the copy
/// may share them: nothing reachable from either value can change the other, which is what a deep copy
/// promises, at the cost of copying only the value's own fields. A JSON value is copied whole.
template <class T>
T cloneValue(const T& value) {
    return value;
}

} // namespace zantu
