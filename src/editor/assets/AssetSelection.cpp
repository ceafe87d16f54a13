/*
 * Applies clicks to an ordered list of selected ids and maintains the anchor from which ranges are
 * measured. Positions are looked up in the listing passed with each call, so the caller must pass
 * the order currently shown. After the listing changes, keepOnly drops the ids and the anchor that
 * have gone.
 */
#include "editor/assets/AssetSelection.h"

#include <algorithm>
#include <unordered_set>

namespace zantu::editor {

void AssetSelection::click(const std::string& id, bool toggle, bool range, std::span<const std::string> listed) {
    // A missing id yields listed.size(), the value also used for no anchor, so one comparison
    // below covers both cases.
    const auto indexOf = [&listed](const std::string& wanted) {
        return std::find(listed.begin(), listed.end(), wanted) - listed.begin();
    };
    const auto anchorIndex = m_anchor ? indexOf(*m_anchor) : static_cast<std::ptrdiff_t>(listed.size());
    const auto clickedIndex = indexOf(id);
    const auto count = static_cast<std::ptrdiff_t>(listed.size());
    if (range && anchorIndex < count && clickedIndex < count) {
        if (!toggle) {
            m_ids.clear();
        }
        // Walks from the anchor to the click in either direction: anchor 4 and click 1 add 4, 3,
        // 2, 1 in that order. Equal positions add one asset.
        const auto step = clickedIndex >= anchorIndex ? 1 : -1;
        for (auto i = anchorIndex;; i += step) {
            add(listed[static_cast<std::size_t>(i)]);
            if (i == clickedIndex) {
                break;
            }
        }
        return;
    }
    // A range click without a usable anchor also lands here and acts as an ordinary click.
    m_anchor = id;
    if (toggle) {
        const auto found = std::find(m_ids.begin(), m_ids.end(), id);
        if (found != m_ids.end()) {
            m_ids.erase(found);
        } else {
            m_ids.push_back(id);
        }
        return;
    }
    m_ids = {id};
}

void AssetSelection::clear() {
    m_ids.clear();
    m_anchor.reset();
}

void AssetSelection::keepOnly(std::span<const std::string> listed) {
    const std::unordered_set<std::string> present(listed.begin(), listed.end());
    std::erase_if(m_ids, [&present](const std::string& id) { return !present.contains(id); });
    if (m_anchor && !present.contains(*m_anchor)) {
        m_anchor.reset();
    }
}

bool AssetSelection::contains(const std::string& id) const {
    return std::find(m_ids.begin(), m_ids.end(), id) != m_ids.end();
}

// Skipping ids already present lets a range overlap the selection without duplicates, and they
// keep their earlier place.
void AssetSelection::add(const std::string& id) {
    if (!contains(id)) {
        m_ids.push_back(id);
    }
}

} // namespace zantu::editor
