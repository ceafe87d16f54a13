#pragma once

#include "editor/store/EditorStore.h"
#include "shared/types/components/tilemap.h"

#include <QFrame>
#include <QVariant>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSlider;
class QToolButton;

namespace zantu::editor {

/// One row of the Tilemap tab's layer list: visibility, name, tileset, collision and opacity of a layer.
/// A press on the row (not on one of its controls) makes the layer active. Each change is one undo step; an
/// opacity drag is one step for the whole drag.
class TilemapLayerRow final : public QFrame {
public:
    TilemapLayerRow(EditorStore& store, std::string entityId, std::string layerId, QWidget* parent = nullptr);
    ~TilemapLayerRow() override;

    const std::string& layerId() const { return m_layerId; }
    /// Shows a layer's values (without writing anything back).
    void setLayer(const TilemapLayer& layer, bool active, const ProjectData& project);

    QToolButton* visibilityButton() const { return m_visible; }
    QLineEdit* nameField() const { return m_name; }
    QComboBox* tilesetList() const { return m_tileset; }
    QCheckBox* collisionCheck() const { return m_collision; }
    QSlider* opacitySlider() const { return m_opacity; }
    bool isActive() const { return m_active; }

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    void write(const char* key, const QVariant& value);
    void endDrag();

    EditorStore& m_store;
    std::string m_entityId;
    std::string m_layerId;
    bool m_active = false;
    bool m_enabled = true;
    /// The opacity drag in progress: one undo step while it lasts.
    std::optional<HistoryTransaction> m_drag;
    QToolButton* m_visible = nullptr;
    QLineEdit* m_name = nullptr;
    QComboBox* m_tileset = nullptr;
    QCheckBox* m_collision = nullptr;
    QSlider* m_opacity = nullptr;
    QLabel* m_opacityText = nullptr;
};

} // namespace zantu::editor
