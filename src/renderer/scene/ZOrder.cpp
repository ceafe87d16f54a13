/*
 * Holds one z value per child and builds the back-to-front index list lazily: resize and setZIndex
 * only mark it stale, and order() sorts when next asked.
 */
#include "renderer/scene/ZOrder.h"

#include <algorithm>

namespace zantu::gfx {

void ZOrder::resize(std::size_t count) {
    if (count != m_zIndices.size()) {
        m_zIndices.resize(count, 0.0);
        m_dirty = true;
    }
}

void ZOrder::setZIndex(std::size_t child, double zIndex) {
    if (child < m_zIndices.size() && m_zIndices[child] != zIndex) {
        m_zIndices[child] = zIndex;
        m_dirty = true;
    }
}

const std::vector<std::uint32_t>& ZOrder::order() {
    if (m_dirty || m_order.size() != m_zIndices.size()) {
        m_order.resize(m_zIndices.size());
        // Restarting from 0, 1, 2 makes ties follow child order; re-sorting the previous result
        // would keep its outdated ties.
        for (std::uint32_t i = 0; i < m_order.size(); ++i) {
            m_order[i] = i;
        }
        std::stable_sort(m_order.begin(), m_order.end(),
                         [this](std::uint32_t a, std::uint32_t b) { return m_zIndices[a] < m_zIndices[b]; });
        m_dirty = false;
    }
    return m_order;
}

} // namespace zantu::gfx
