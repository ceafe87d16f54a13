#pragma once

#include <cstdint>
#include <vector>

namespace zantu::gfx {

/// The drawing order of a container's children when it sorts them by z index: ascending z, children with
/// equal z in the order they were added (a stable sort). The order is recomputed only after a change, and
/// its storage is reused, so an unchanged container costs nothing per frame.
class ZOrder {
public:
    /// Sets the number of children; new children get z index 0.
    void resize(std::size_t count);

    /// Changes one child's z index (ignored for an unknown child).
    void setZIndex(std::size_t child, double zIndex);

    std::size_t size() const { return m_zIndices.size(); }

    /// Child indices from back to front.
    const std::vector<std::uint32_t>& order();

private:
    std::vector<double> m_zIndices;
    std::vector<std::uint32_t> m_order;
    bool m_dirty = false;
};

} // namespace zantu::gfx
