/*
 * Holds an editable copy of one image's frames and import settings and writes it to the store on
 * request. Frames and names are parallel vectors, so each operation that adds or removes a frame
 * changes both. The ids and names found at the start stay untouched, giving slicing its fallback
 * names and apply its list of leftover assets. Working frames and existing assets are matched by
 * index alone.
 */
#include "editor/assets/SpriteEditorSession.h"

#include "engine/assets/assetKinds.h"
#include "engine/assets/spriteSlicing.h"
#include "shared/utils/json.h"

#include <algorithm>
#include <cmath>

namespace zantu::editor {
namespace {

// Rounds first, then clamps. A value that is not finite becomes low, and the upper bound is raised
// to at least low because std::clamp requires ordered bounds. For a frame 120 wide in an image 100
// wide the upper bound for x is -20, so x becomes 0.
double whole(double value, double low, double high) {
    if (!std::isfinite(value)) {
        value = low;
    }
    return std::clamp(std::round(value), low, std::max(low, high));
}

/// The frame assets cut from an image, in asset order.
std::vector<AssetPtr> framesOf(const ProjectData& project, const std::string& imageId) {
    std::vector<AssetPtr> frames;
    for (const AssetPtr& asset : project.assets) {
        if (asset->type == "sprite-frame" && asset->spriteFrame && asset->spriteFrame->sourceAssetId == imageId) {
            frames.push_back(asset);
        }
    }
    return frames;
}

} // namespace

SpriteEditorSession::SpriteEditorSession(const ProjectData& project, const std::string& imageId)
    : m_imageId(imageId) {
    const AssetData* image = nullptr;
    for (const AssetPtr& asset : project.assets) {
        if (asset->id == imageId && asset->type == "image") {
            image = asset.get();
        }
    }
    // The session stays invalid and empty, and apply then does nothing.
    if (image == nullptr) {
        return;
    }
    m_valid = true;
    m_imageName = image->name;
    m_baseName = fileBaseName(image->name);
    // A missing width or height counts as 0.
    m_width = static_cast<int>(std::max(0.0, std::round(image->width.value_or(0))));
    m_height = static_cast<int>(std::max(0.0, std::round(image->height.value_or(0))));
    settings = image->spriteImport ? *image->spriteImport : defaultSpriteImportSettings();
    for (const AssetPtr& asset : framesOf(project, imageId)) {
        m_frames.push_back(*asset->spriteFrame);
        m_names.push_back(asset->name);
        m_existingIds.push_back(asset->id);
        m_existingNames.push_back(asset->name);
    }
}

// An index out of range leaves the selection as it was.
void SpriteEditorSession::select(int index) {
    if (index >= 0 && index < static_cast<int>(m_frames.size())) {
        m_selected = index;
    }
}

std::string SpriteEditorSession::newFrameName(std::size_t index) const {
    return m_baseName + "_" + std::to_string(index);
}

// An empty working name is filled in here without being stored, so it follows the index: with base
// "hero", an unnamed frame at 2 shows "hero_2", and "hero_1" once an earlier frame is deleted.
std::string SpriteEditorSession::displayName(int index) const {
    const auto i = static_cast<std::size_t>(index);
    return i < m_names.size() && !m_names[i].empty() ? m_names[i] : newFrameName(i);
}

// The limits apply to the settings used for the cut; the settings being edited keep their values.
std::vector<SpriteFrameData> SpriteEditorSession::gridFrames() const {
    return sliceSpriteSheet(m_width, m_height, clampSpriteImportSettings(settings).slice);
}

// With working names "idle" and "", existing names "a", "b", "c" and four frames, the result is
// "idle", "b", "c" and base + "_3". The names are collected before the members are replaced,
// because the old ones are still being read.
void SpriteEditorSession::takeSlice(std::vector<SpriteFrameData> frames) {
    std::vector<std::string> names;
    names.reserve(frames.size());
    for (std::size_t i = 0; i < frames.size(); ++i) {
        frames[i].sourceAssetId = m_imageId;
        if (i < m_names.size() && !m_names[i].empty()) {
            names.push_back(m_names[i]);
        } else if (i < m_existingNames.size()) {
            names.push_back(m_existingNames[i]);
        } else {
            names.push_back(newFrameName(i));
        }
    }
    m_frames = std::move(frames);
    m_names = std::move(names);
    m_selected = 0;
}

// The frames are passed as a copy, so rectangles and pivots survive, while sources and empty names
// are filled in and the selection returns to frame 0.
void SpriteEditorSession::sliceManual() {
    if (m_frames.empty()) {
        addFrame();
    }
    takeSlice(m_frames);
}

void SpriteEditorSession::addFrame() {
    SpriteFrameData frame;
    frame.sourceAssetId = m_imageId;
    frame.rect.x = 0;
    frame.rect.y = 0;
    // An image 40 by 200 gets a frame of 40 by 64; a dimension of 0 still gives one pixel.
    frame.rect.width = std::max(1, std::min(64, m_width));
    frame.rect.height = std::max(1, std::min(64, m_height));
    // The name goes in first, while the frame count still equals the new frame's index.
    m_names.push_back(newFrameName(m_frames.size()));
    m_frames.push_back(std::move(frame));
    m_selected = static_cast<int>(m_frames.size()) - 1;
}

void SpriteEditorSession::duplicateSelected() {
    const int index = selected();
    if (index < 0) {
        return;
    }
    SpriteFrameData copy = m_frames[static_cast<std::size_t>(index)];
    // Uses the shown name, so a copy of an unnamed frame still gets a full name. Appending leaves
    // the indices of the other frames unchanged.
    m_names.push_back(displayName(index) + " Copy");
    m_frames.push_back(std::move(copy));
    m_selected = static_cast<int>(m_frames.size()) - 1;
}

void SpriteEditorSession::deleteSelected() {
    const int index = selected();
    if (index < 0) {
        return;
    }
    m_frames.erase(m_frames.begin() + index);
    m_names.erase(m_names.begin() + index);
    // Deleting frame 0 keeps the selection at 0; if no frame is left, selected() reports -1.
    m_selected = std::max(0, index - 1);
}

void SpriteEditorSession::moveFrame(int index, double x, double y) {
    if (index < 0 || index >= static_cast<int>(m_frames.size())) {
        return;
    }
    SpriteFrameRect& rect = frame(index).rect;
    // The frame's size limits its position: 30 wide in an image 100 wide, x stops at 70.
    rect.x = whole(x, 0, m_width - rect.width);
    rect.y = whole(y, 0, m_height - rect.height);
}

void SpriteEditorSession::resizeFrame(int index, double width, double height) {
    if (index < 0 || index >= static_cast<int>(m_frames.size())) {
        return;
    }
    SpriteFrameRect& rect = frame(index).rect;
    // Here the position is fixed and limits the size: at x = 70 in an image 100 wide, the width
    // stops at 30.
    rect.width = whole(width, 1, m_width - rect.x);
    rect.height = whole(height, 1, m_height - rect.y);
}

void SpriteEditorSession::setRect(int index, const SpriteFrameRect& typed) {
    if (index < 0 || index >= static_cast<int>(m_frames.size())) {
        return;
    }
    // The position first, against the image less one pixel, so that the size can then use what is left.
    SpriteFrameRect& rect = frame(index).rect;
    // In an image 100 wide, a typed x of 150 with width 50 becomes x = 99 and width 1.
    rect.x = whole(typed.x, 0, m_width - 1);
    rect.y = whole(typed.y, 0, m_height - 1);
    rect.width = whole(typed.width, 1, m_width - rect.x);
    rect.height = whole(typed.height, 1, m_height - rect.y);
}

void SpriteEditorSession::setPivot(int index, Vector2 pivot) {
    if (index < 0 || index >= static_cast<int>(m_frames.size())) {
        return;
    }
    // A coordinate that is not finite falls back to the middle, 0.5, rather than to an edge.
    const auto unit = [](double value) { return std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.5; };
    frame(index).pivot = {unit(pivot.x), unit(pivot.y)};
}

// An empty name is accepted; displayName then supplies the generated one.
void SpriteEditorSession::setName(int index, std::string name) {
    if (index >= 0 && index < static_cast<int>(m_names.size())) {
        m_names[static_cast<std::size_t>(index)] = std::move(name);
    }
}

// With five existing assets and three working frames, the ids at indices 3 and 4 are returned,
// whichever frames were deleted in the editor.
std::vector<std::string> SpriteEditorSession::surplusFrameIds() const {
    if (settings.spriteMode != "multiple" || m_existingIds.size() <= m_frames.size()) {
        return {};
    }
    return {m_existingIds.begin() + static_cast<std::ptrdiff_t>(m_frames.size()), m_existingIds.end()};
}

void SpriteEditorSession::apply(EditorStore& store) const {
    if (!m_valid) {
        return;
    }
    // The transaction has to stay alive until the function returns, so that the updates below form
    // one undo step, including on the early return.
    const HistoryTransaction step = store.transaction();
    store.updateSpriteImport(m_imageId, settings);
    if (settings.spriteMode != "multiple") {
        return;
    }
    // Frames beyond the new count go the way deleted assets go, so nothing keeps pointing at them.
    if (const std::vector<std::string> surplus = surplusFrameIds(); !surplus.empty()) {
        store.deleteAssets(surplus);
    }
    store.sliceSpriteAsset(m_imageId, m_frames);
    // The frame assets are read again after slicing, since new ones have no id before it. The loop
    // pairs them with working names by asset order and skips names that already match, avoiding
    // needless updates.
    const std::vector<AssetPtr> made = framesOf(*store.getState().project, m_imageId);
    for (std::size_t i = 0; i < made.size(); ++i) {
        const std::string name = displayName(static_cast<int>(i));
        if (made[i]->name != name) {
            store.updateSpriteFrame(made[i]->id, Json{{"name", name}});
        }
    }
}

} // namespace zantu::editor
