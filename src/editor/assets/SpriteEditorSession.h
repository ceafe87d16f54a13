#pragma once

#include "editor/store/EditorStore.h"
#include "shared/types/project.h"

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zantu::editor {

/// The working copy the sprite editor edits for one image: its import settings, copies of the frames of its
/// sprite-frame assets with their names, and the selected frame. Nothing reaches the project until `apply`;
/// dropping the session discards every change.
///
/// Frame rectangles always stay inside the image in whole pixels, whether dragged or typed.
class SpriteEditorSession {
public:
    /// The most regions automatic slicing makes of one picture.
    static constexpr std::size_t kMaxDetectedRegions = 4096;

    /// A session over the image asset `imageId` of the project; `valid()` is false when it names no image.
    SpriteEditorSession(const ProjectData& project, const std::string& imageId);

    bool valid() const { return m_valid; }
    const std::string& imageId() const { return m_imageId; }
    const std::string& imageName() const { return m_imageName; }
    /// The image name without its extension: frames are named after it.
    const std::string& baseName() const { return m_baseName; }
    int width() const { return m_width; }
    int height() const { return m_height; }

    SpriteImportSettings settings;
    const std::vector<SpriteFrameData>& frames() const { return m_frames; }
    const std::vector<std::string>& names() const { return m_names; }
    /// The selected frame, or -1 when there are no frames.
    int selected() const { return m_frames.empty() ? -1 : m_selected; }
    void select(int index);

    /// The name a frame shows: its working name, else base + "_" + index.
    std::string displayName(int index) const;
    /// The frames the grid settings cut (cell size or cell count).
    std::vector<SpriteFrameData> gridFrames() const;
    /// Replaces the working frames with sliced rectangles: each gets the image as source and the name at its
    /// index (the working name, else the existing asset's, else base + "_" + index); frame 0 is selected.
    void takeSlice(std::vector<SpriteFrameData> frames);
    /// Manual slicing: keeps the working frames, or makes one frame at (0, 0) when there are none.
    void sliceManual();

    /// "Add": a frame at (0, 0) sized min(64, width) × min(64, height), named base + "_" + its index.
    void addFrame();
    /// "Duplicate": a copy of the selected frame named after it with " Copy".
    void duplicateSelected();
    /// "Delete": removes the selected frame and selects the previous one (or the first).
    void deleteSelected();

    /// Moves a frame to a position, kept inside the image in whole pixels.
    void moveFrame(int index, double x, double y);
    /// Resizes a frame, kept between 1 and the space left to the image's right and bottom edges.
    void resizeFrame(int index, double width, double height);
    /// Typed rectangle values, clamped the way dragging clamps them.
    void setRect(int index, const SpriteFrameRect& rect);
    /// A pivot, each coordinate clamped to 0..1.
    void setPivot(int index, Vector2 pivot);
    void setName(int index, std::string name);

    /// The ids of the image's frame assets that applying now would leave without a frame (multiple mode
    /// with fewer working frames than the image has frame assets).
    std::vector<std::string> surplusFrameIds() const;
    /// Writes the working copy as one undo step: the settings; in multiple mode the surplus frame assets
    /// deleted with their references, the frames sliced (existing ids kept by index) and each frame asset
    /// named from the editor. Single mode changes only the settings.
    void apply(EditorStore& store) const;

private:
    SpriteFrameData& frame(int index) { return m_frames[static_cast<std::size_t>(index)]; }
    std::string newFrameName(std::size_t index) const;

    bool m_valid = false;
    std::string m_imageId;
    std::string m_imageName;
    std::string m_baseName;
    int m_width = 0;
    int m_height = 0;
    std::vector<SpriteFrameData> m_frames;
    std::vector<std::string> m_names;
    int m_selected = 0;
    /// The image's frame assets when the session began, in asset order.
    std::vector<std::string> m_existingIds;
    std::vector<std::string> m_existingNames;
};

} // namespace zantu::editor
