#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zantu::editor {

/// The browser's asset selection, in the order the assets were selected, with the anchor that Shift ranges
/// start from. It knows nothing of widgets: the view hands it clicks and the listed order.
class AssetSelection {
public:
    /// A click on an asset. Plain: only it, and it becomes the anchor. `toggle` (Ctrl or Cmd): adds or removes
    /// it and makes it the anchor. `range` (Shift): the assets between the anchor and it in `listed` order,
    /// added to the selection with `toggle`, else replacing it; the anchor stays.
    void click(const std::string& id, bool toggle, bool range, std::span<const std::string> listed);
    /// Replaces the selection (the anchor stays).
    void set(std::vector<std::string> ids) { m_ids = std::move(ids); }
    /// Clears the selection and the anchor.
    void clear();
    /// Drops ids that are no longer listed (after an edit removed or moved assets away).
    void keepOnly(std::span<const std::string> listed);

    bool contains(const std::string& id) const;
    const std::vector<std::string>& ids() const { return m_ids; }
    const std::optional<std::string>& anchor() const { return m_anchor; }
    bool empty() const { return m_ids.empty(); }
    std::size_t size() const { return m_ids.size(); }

private:
    void add(const std::string& id);

    std::vector<std::string> m_ids;
    std::optional<std::string> m_anchor;
};

} // namespace zantu::editor
