#pragma once

#include "editor/assets/SpriteEditorSession.h"
#include "editor/theme/ModalOverlay.h"

#include <QImage>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QSpinBox;

namespace zantu::editor {

/// The sprite editor's preview: the image at its aspect ratio, zoomable, with one numbered box per frame in
/// Multiple mode. Dragging a box moves its frame, dragging its lower-right handle resizes it, in whole image
/// pixels and inside the image.
class SpritePreview final : public QWidget {
public:
    SpritePreview(SpriteEditorSession& session, QWidget* parent);

    void setImage(QImage image);
    /// Device-independent pixels per image pixel.
    void setScale(double scale);
    double scale() const { return m_scale; }
    /// Called when a frame was picked or changed by the pointer.
    std::function<void()> onFramesChanged;
    /// Called for Ctrl+wheel with the number of steps (positive: zoom in).
    std::function<void(int steps)> onZoom;

    /// The widget rectangle of a frame.
    QRectF frameBox(int index) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    enum class Drag { None, Move, Resize };
    void updateSize();

    SpriteEditorSession& m_session;
    QImage m_image;
    double m_scale = 1;
    Drag m_drag = Drag::None;
    int m_dragFrame = -1;
    QPointF m_pressPos;
    SpriteFrameRect m_startRect;
};

/// "Sprite Import Settings" for one image: the settings column, the preview and the frame column over a
/// working copy (SpriteEditorSession). "Apply" writes it as one undo step, after a warning when frame assets
/// would be left over; "Cancel", Escape and a click on the backdrop discard it. Automatic slicing runs on a
/// worker thread with progress and a cap on the number of regions. Deletes itself once closed.
class SpriteImportDialog final : public theme::ModalOverlay {
public:
    /// Asks whether to go on when applying removes `count` frame assets; the default asks with a message box.
    using ConfirmSurplus = std::function<bool(int count)>;

    SpriteImportDialog(QWidget* window, EditorStore& store, const std::string& imageId);
    ~SpriteImportDialog() override;

    SpriteEditorSession& session() { return m_session; }
    void setConfirmSurplus(ConfirmSurplus confirm) { m_confirmSurplus = std::move(confirm); }

    /// "Slice" with the working settings (automatic slicing starts the worker; see detecting()).
    void slice();
    /// Whether automatic slicing is running.
    bool detecting() const { return m_detecting; }
    /// Waits for a running automatic slicing and takes its result (tests).
    void waitForDetection();
    /// "Apply": writes the working copy and closes; false when the user declined the warning.
    bool apply();

    QComboBox* spriteModeField() const { return m_spriteMode; }
    QComboBox* sliceModeField() const { return m_sliceMode; }
    QListWidget* frameList() const { return m_frameList; }
    QLabel* sliceStatus() const { return m_sliceStatus; }
    SpritePreview* preview() const { return m_preview; }

private:
    QWidget* buildSettings();
    QWidget* buildPreview();
    QWidget* buildFrames();
    void readSettings();
    void refreshSettings();
    void refreshFrames();
    void refreshSelectedFrame();
    void writeSelectedRect();
    void startDetection();
    void setZoom(double scale);
    void fitZoom();

    EditorStore& m_store;
    SpriteEditorSession m_session;
    ConfirmSurplus m_confirmSurplus;
    std::shared_ptr<std::atomic<bool>> m_cancelled = std::make_shared<std::atomic<bool>>(false);
    bool m_detecting = false;
    bool m_refreshing = false;

    QComboBox* m_spriteMode = nullptr;
    QDoubleSpinBox* m_pixelsPerUnit = nullptr;
    QComboBox* m_filterMode = nullptr;
    QComboBox* m_wrapMode = nullptr;
    QWidget* m_sliceGroup = nullptr;
    QComboBox* m_sliceMode = nullptr;
    QWidget* m_cellSizeRows = nullptr;
    QWidget* m_cellCountRows = nullptr;
    QWidget* m_gridRows = nullptr;
    QSpinBox* m_cellWidth = nullptr;
    QSpinBox* m_cellHeight = nullptr;
    QSpinBox* m_columns = nullptr;
    QSpinBox* m_rows = nullptr;
    QSpinBox* m_offsetX = nullptr;
    QSpinBox* m_offsetY = nullptr;
    QSpinBox* m_paddingX = nullptr;
    QSpinBox* m_paddingY = nullptr;
    QPushButton* m_sliceButton = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_sliceStatus = nullptr;

    QScrollArea* m_scroll = nullptr;
    SpritePreview* m_preview = nullptr;
    QLabel* m_zoomLabel = nullptr;

    QLabel* m_framesTitle = nullptr;
    QListWidget* m_frameList = nullptr;
    QPushButton* m_duplicate = nullptr;
    QPushButton* m_delete = nullptr;
    QWidget* m_frameFields = nullptr;
    QLineEdit* m_frameName = nullptr;
    QSpinBox* m_x = nullptr;
    QSpinBox* m_y = nullptr;
    QSpinBox* m_width = nullptr;
    QSpinBox* m_height = nullptr;
    QComboBox* m_pivotPreset = nullptr;
    QDoubleSpinBox* m_pivotX = nullptr;
    QDoubleSpinBox* m_pivotY = nullptr;
};

} // namespace zantu::editor
