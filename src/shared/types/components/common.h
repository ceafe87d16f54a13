#pragma once

#include "shared/types/record.h"

namespace zantu {

/// Four edge widths in pixels: a nine-slice border or a layout padding.
struct EdgeInsets : RecordBase {
    double left = 8;
    double top = 8;
    double right = 8;
    double bottom = 8;
    friend bool operator==(const EdgeInsets&, const EdgeInsets&) = default;
};
ZANTU_DECLARE_RECORD(EdgeInsets);

/// A range of numbers from which a value is drawn (particle lifetimes, speeds). The inspector keeps `min`
/// at most `max`.
struct NumberRange : RecordBase {
    double min = 0;
    double max = 0;
    friend bool operator==(const NumberRange&, const NumberRange&) = default;
};
ZANTU_DECLARE_RECORD(NumberRange);

/// A range from min to max.
inline NumberRange numberRange(double min, double max) {
    NumberRange range;
    range.min = min;
    range.max = max;
    return range;
}

/// The range with a typed minimum; a minimum above the maximum is lowered to it.
NumberRange withRangeMin(NumberRange range, double min);
/// The range with a typed maximum; a maximum below the minimum is raised to it.
NumberRange withRangeMax(NumberRange range, double max);

} // namespace zantu
