#pragma once

#include "editor/store/StoreSelectors.h"

#include <QWidget>

#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QWidget;

namespace zantu::editor {

/// The settings the inspector shows with nothing selected: the active scene's ambient light, the project's
/// audio mixer, its layers and the layer collision matrix. Every control writes through its store command;
/// a slider drag is one undo step. A matrix box shows the entry at its row and column (ticked when unset)
/// and writes both symmetric entries.
class ProjectSettingsEditor final : public QWidget {
public:
    explicit ProjectSettingsEditor(EditorStore& store, QWidget* parent = nullptr);

    /// The matrix box of a layer pair, or null (tests).
    QCheckBox* matrixBox(const std::string& row, const std::string& column) const;
    /// The layer input and its Add button (tests).
    QLineEdit* layerInput() const { return m_layerInput; }
    QPushButton* addLayerButton() const { return m_addLayer; }

    /// The matrix's column headings (each layer's initial), in layer order (tests).
    const std::vector<QLabel*>& matrixColumnHeadings() const { return m_columnHeadings; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct MixerSlider {
        QSlider* slider = nullptr;
        QLabel* value = nullptr;
    };

    QSlider* addSlider(QGridLayout* grid, int row, const QString& label, QLabel*& value);
    void refresh();
    void rebuildLayers(const std::vector<std::string>& layers);
    std::vector<std::string> layers() const;

    EditorStore& m_store;
    /// Open while a mixer slider is held: the drag is one undo step.
    std::optional<HistoryTransaction> m_sliderGesture;
    ScopedSubscription m_subscription;
    QPushButton* m_ambientColor = nullptr;
    QSlider* m_ambientIntensity = nullptr;
    QLabel* m_ambientValue = nullptr;
    QCheckBox* m_mute = nullptr;
    MixerSlider m_master, m_music, m_sfx, m_ui;
    QWidget* m_chips = nullptr;
    QLineEdit* m_layerInput = nullptr;
    QPushButton* m_addLayer = nullptr;
    QGridLayout* m_matrix = nullptr;
    QWidget* m_matrixHost = nullptr;
    std::vector<std::string> m_shownLayers;
    std::vector<std::vector<QCheckBox*>> m_boxes;
    std::vector<QLabel*> m_rowHeadings;
    std::vector<QLabel*> m_columnHeadings;
    bool m_dirty = true;
};

} // namespace zantu::editor
