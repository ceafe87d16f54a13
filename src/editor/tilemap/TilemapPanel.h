#pragma once

#include "editor/store/EditorStore.h"
#include "editor/store/StoreSelectors.h"
#include "shared/types/components/tilemap.h"
#include "shared/types/project.h"

#include <QWidget>

#include <array>
#include <memory>
#include <vector>

class QCheckBox;
class QGridLayout;
class QLabel;
class QSpinBox;
class QStackedLayout;
class QToolButton;
class QVBoxLayout;

namespace zantu::editor {

class TilePaletteView;
class TilemapLayerRow;

/// The Tilemap tab: painting tools, the active layer's autotile rules, the tile palette and the layers of the
/// single selected entity's Tilemap. While it exists the scene view paints with the pointer (the store's
/// `tilemapEditing`). P, E and F choose the tool and [ and ] step through the palette while it has focus.
/// Every change goes through the store: a field edit is one undo step.
class TilemapPanel final : public QWidget {
public:
    explicit TilemapPanel(EditorStore& store, QWidget* parent = nullptr);
    ~TilemapPanel() override;

    /// The tilemap's entity id, or empty while the panel shows "Select a Tilemap".
    const std::string& entityId() const { return m_entityId; }
    TilePaletteView* palette() const { return m_palette; }
    QToolButton* toolButton(TilemapTool tool) const { return m_tools[static_cast<int>(tool)]; }
    QCheckBox* autotileCheck() const { return m_autotile; }
    QSpinBox* baseField() const { return m_base; }
    /// The rule tile field of a neighbour mask (0..15).
    QSpinBox* ruleField(int mask) const { return m_rules[static_cast<std::size_t>(mask)]; }
    QToolButton* addLayerButton() const { return m_addLayer; }
    /// The rows of the layer list, in layer order.
    const std::vector<TilemapLayerRow*>& layerRows() const { return m_layerRows; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* makeToolsColumn();
    QWidget* makePaletteColumn();
    QWidget* makeLayersColumn();
    void refresh();
    void refreshLayers(const TilemapComponent& tilemap);
    void refreshAutotile(const TilemapLayer* layer);
    /// Writes a layer's autotile rules (one undo step).
    void writeAutotile(const TilemapAutotile& rules);
    /// Steps the selected tile by -1 or 1 within the palette.
    void stepTile(int delta);
    /// Runs a panel key (tool letters, [ and ]); true when it was one.
    bool runKey(int key, Qt::KeyboardModifiers modifiers, bool perform);
    const TilemapComponent* tilemap() const;

    EditorStore& m_store;
    ScopedSubscription m_subscription;
    std::string m_entityId;
    std::shared_ptr<const TilemapComponent> m_shown;
    std::vector<AssetPtr> m_shownAssets;
    std::string m_sourceKey;
    QStackedLayout* m_pages = nullptr;
    QLabel* m_entityName = nullptr;
    std::array<QToolButton*, 3> m_tools{};
    QWidget* m_autotileRow = nullptr;
    QCheckBox* m_autotile = nullptr;
    QSpinBox* m_base = nullptr;
    QWidget* m_masks = nullptr;
    std::array<QSpinBox*, 16> m_rules{};
    TilePaletteView* m_palette = nullptr;
    QLabel* m_paletteCaption = nullptr;
    QToolButton* m_addLayer = nullptr;
    QVBoxLayout* m_layerList = nullptr;
    std::vector<TilemapLayerRow*> m_layerRows;
};

} // namespace zantu::editor
