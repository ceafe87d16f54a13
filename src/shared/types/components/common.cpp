/*
 * Registers the inset and range records and provides range edits in which the bound being typed
 * gives way to the other.
 */
#include "shared/types/components/common.h"

#include "shared/types/record_io.h"

#include <algorithm>

namespace zantu {

ZANTU_DEFINE_RECORD(EdgeInsets, "EdgeInsets",
                    field("left", &EdgeInsets::left, {.min = 0}),
                    field("top", &EdgeInsets::top, {.min = 0}),
                    field("right", &EdgeInsets::right, {.min = 0}),
                    field("bottom", &EdgeInsets::bottom, {.min = 0}))

ZANTU_DEFINE_RECORD(NumberRange, "NumberRange",
                    field("min", &NumberRange::min),
                    field("max", &NumberRange::max))

NumberRange withRangeMin(NumberRange range, double min) {
    // For a range of 2 to 5, typing a minimum of 7 stores 5, leaving the maximum alone.
    range.min = std::min(min, range.max);
    return range;
}

NumberRange withRangeMax(NumberRange range, double max) {
    // For the same range, typing a maximum of 1 stores 2.
    range.max = std::max(max, range.min);
    return range;
}

} // namespace zantu
