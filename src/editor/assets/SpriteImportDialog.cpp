/*
 * Edits how one image is cut into sprite frames, in a modal dialog whose settings column, zoomable
 * preview and frame list are all views of a single SpriteEditorSession. A field edit or a drag
 * goes into the session first, and the refresh methods then copy the session back into the
 * widgets, with m_refreshing and signal blockers keeping that copy from being read as new input.
 * Decoding and automatic slicing run on a one-thread pool and post their results to the GUI
 * thread, guarded by a QPointer and a shared cancel flag. The session is written to the store in
 * apply(); closing any other way drops it.
 */
#include "editor/assets/SpriteImportDialog.h"

#include "editor/assets/ThumbnailCache.h"
#include "editor/theme/theme.h"
#include "engine/assets/assetCommands.h"
#include "engine/assets/imageDecoding.h"
#include "engine/assets/spriteSlicing.h"
#include "shared/utils/base64.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QThreadPool>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace zantu::editor {
namespace {

namespace colors = theme::colors;

// Side of the resize handle in widget pixels. It is not multiplied by the zoom, so the handle
// stays equally easy to grab at 5% and at 6400%.
constexpr double kHandle = 8;

// One combo box entry: the text shown and the string kept in the settings. The code compares and
// stores `value`, so a label can be reworded freely, while a changed value also needs its
// comparisons changed.
struct Choice {
    const char* label;
    const char* value;
};
constexpr Choice kSpriteModes[] = {{"Single", "single"}, {"Multiple", "multiple"}};
constexpr Choice kFilterModes[] = {{"Nearest", "nearest"}, {"Linear", "linear"}};
constexpr Choice kWrapModes[] = {{"Clamp", "clamp"}, {"Repeat", "repeat"}};
constexpr Choice kSliceModes[] = {{"Grid by Cell Size", "cell-size"},
                                  {"Grid by Cell Count", "cell-count"},
                                  {"Automatic", "automatic"},
                                  {"Manual", "manual"}};
constexpr Choice kPivots[] = {{"Center", "center"},         {"Top", "top"},
                              {"Bottom", "bottom"},         {"Left", "left"},
                              {"Right", "right"},           {"Top Left", "top-left"},
                              {"Top Right", "top-right"},   {"Bottom Left", "bottom-left"},
                              {"Bottom Right", "bottom-right"}};

// Stores each value as item data, which is what choose() searches and chosen() reads back. The
// array is taken by reference so that its length N is deduced.
template <std::size_t N> QComboBox* choiceBox(const Choice (&choices)[N], QWidget* parent) {
    auto* box = new QComboBox(parent);
    for (const Choice& choice : choices) {
        box->addItem(QString::fromUtf8(choice.label), QString::fromLatin1(choice.value));
    }
    return box;
}

// Selects an entry without emitting currentIndexChanged. findData() gives -1 for a value that is
// not in the list, and max() turns that into 0, so an unknown setting shows the first entry
// instead of an empty box.
void choose(QComboBox* box, const std::string& value) {
    const QSignalBlocker block(box);
    box->setCurrentIndex(std::max(0, box->findData(QString::fromStdString(value))));
}

std::string chosen(const QComboBox* box) {
    return box->currentData().toString().toStdString();
}

QSpinBox* wholeBox(QWidget* parent, int minimum) {
    auto* box = new QSpinBox(parent);
    box->setRange(minimum, 1'000'000);
    // Without keyboard tracking, valueChanged waits until the entry is finished. Typing 128 then
    // reports 128 once, rather than 1, 12 and 128, each of which would be written to the session
    // and copied back into the field.
    box->setKeyboardTracking(false);
    return box;
}

// Pivot coordinates are fractions of the frame from 0 to 1, kept to three decimals, so 1/3 is held
// as 0.333.
QDoubleSpinBox* unitBox(QWidget* parent) {
    auto* box = new QDoubleSpinBox(parent);
    box->setRange(0, 1);
    box->setSingleStep(0.05);
    box->setDecimals(3);
    box->setKeyboardTracking(false);
    return box;
}

// Writes a session value into a field without triggering the field's own handler. Halves round
// away from zero, so 12.5 shows as 13, and the box then limits the result to its range.
void setWhole(QSpinBox* box, double value) {
    const QSignalBlocker block(box);
    box->setValue(static_cast<int>(std::lround(value)));
}

void setNumber(QDoubleSpinBox* box, double value) {
    const QSignalBlocker block(box);
    box->setValue(value);
}

QLabel* label(const QString& text, const char* objectName, QWidget* parent) {
    auto* widget = new QLabel(text, parent);
    widget->setObjectName(QString::fromLatin1(objectName));
    return widget;
}

// A pool of its own with one thread makes the jobs run one after another: a detection started
// while the picture is still being decoded waits for it. It also lets waitForDetection() wait for
// this dialog's work without waiting for the global pool.
QThreadPool& detectionPool() {
    static QThreadPool pool;
    pool.setMaxThreadCount(1);
    return pool;
}

} // namespace

// ---- Preview --------------------------------------------------------------------------------------------

SpritePreview::SpritePreview(SpriteEditorSession& session, QWidget* parent) : QWidget(parent), m_session(session) {
    // With tracking on, move events arrive with no button held, which mouseMoveEvent() needs to
    // change the cursor over the resize handle.
    setMouseTracking(true);
    setObjectName(QStringLiteral("spritePreview"));
    updateSize();
}

// Needs no resize, because the widget's size comes from the session's width and height and not
// from the picture. A picture of other dimensions would be stretched over the same area.
void SpritePreview::setImage(QImage image) {
    m_image = std::move(image);
    update();
}

void SpritePreview::setScale(double scale) {
    // The limits keep the scale above zero, which matters because mouseMoveEvent() divides by it.
    m_scale = std::clamp(scale, 0.05, 64.0);
    updateSize();
    update();
}

void SpritePreview::updateSize() {
    // Rounds up so that the last partial pixel is not cut off: 33 image pixels at 1.25 need 41.25,
    // giving 42. The minimum of 1 keeps the widget from having no size for an empty image.
    setFixedSize(std::max(1, static_cast<int>(std::ceil(m_session.width() * m_scale))),
                 std::max(1, static_cast<int>(std::ceil(m_session.height() * m_scale))));
}

QRectF SpritePreview::frameBox(int index) const {
    // The index is not checked here, so callers must pass one that lies inside frames().
    const SpriteFrameRect& r = m_session.frames()[static_cast<std::size_t>(index)].rect;
    return {r.x * m_scale, r.y * m_scale, r.width * m_scale, r.height * m_scale};
}

void SpritePreview::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRectF area(0, 0, m_session.width() * m_scale, m_session.height() * m_scale);
    painter.fillRect(area, QColor(0x22, 0x29, 0x25));
    const double cell = 8;
    // Draws the checkerboard behind transparent pixels by filling every second cell. The row at y
    // = 0 starts at x = 0, the row at y = 8 has y / cell = 1 and starts at x = 8, and the row at y
    // = 16 starts at 0 again. Cells at the right and bottom edges are cut to the image area.
    for (double y = 0; y < area.height(); y += cell) {
        for (double x = std::fmod(y / cell, 2.0) * cell; x < area.width(); x += 2 * cell) {
            painter.fillRect(QRectF(x, y, cell, cell).intersected(area), QColor(0x2a, 0x32, 0x2d));
        }
    }
    // Until the worker delivers the picture this is null, and the boxes are drawn over the bare
    // checkerboard.
    if (!m_image.isNull()) {
        // Enlarged pixel art stays crisp; reduced pictures are smoothed.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, m_scale < 1);
        painter.drawImage(area, m_image);
    }
    if (m_session.settings.spriteMode != "multiple") {
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font = painter.font();
    // pointSizeF() is -1 for a font sized in pixels, so the lower limit of 7 also supplies a valid
    // size in that case.
    font.setPointSizeF(std::max(7.0, font.pointSizeF() - 1));
    painter.setFont(font);
    // Later frames are painted over earlier ones. mousePressEvent() searches in the opposite order
    // so that a click picks the box that is visibly on top.
    for (int i = 0; i < static_cast<int>(m_session.frames().size()); ++i) {
        const bool selected = i == m_session.selected();
        const QRectF box = frameBox(i);
        QColor edge = selected ? colors::kAccent : QColor(0x6f, 0xb3, 0xe8);
        painter.setPen(QPen(edge, selected ? 2 : 1));
        QColor fill = edge;
        fill.setAlpha(selected ? 40 : 18);
        painter.setBrush(fill);
        painter.drawRect(box);
        const QString number = QString::number(i);
        // The number's background is as wide as its text plus 3 pixels on each side, so it grows
        // from "9" to "10" to "100".
        const QRectF tag(box.topLeft(), QSizeF(painter.fontMetrics().horizontalAdvance(number) + 6,
                                               painter.fontMetrics().height()));
        painter.fillRect(tag, edge);
        painter.setPen(colors::kWindow);
        painter.drawText(tag, Qt::AlignCenter, number);
        if (selected) {
            painter.fillRect(QRectF(box.bottomRight() - QPointF(kHandle, kHandle), QSizeF(kHandle, kHandle)), edge);
        }
    }
}

void SpritePreview::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || m_session.settings.spriteMode != "multiple") {
        return;
    }
    const QPointF pos = event->position();
    // Starts from no drag, so that a press on empty space leaves the selection as it is and later
    // moves do nothing.
    m_drag = Drag::None;
    // The selected frame's handle wins, then the topmost box under the pointer.
    const int selected = m_session.selected();
    if (selected >= 0) {
        const QRectF box = frameBox(selected);
        // The hit area begins at the drawn handle's corner but reaches 2 pixels past the box. For
        // a lower-right corner at (100, 100) it runs from 92 to 102 on both axes.
        if (QRectF(box.bottomRight() - QPointF(kHandle, kHandle), QSizeF(kHandle + 2, kHandle + 2)).contains(pos)) {
            m_drag = Drag::Resize;
            m_dragFrame = selected;
        }
    }
    if (m_drag == Drag::None) {
        for (int i = static_cast<int>(m_session.frames().size()) - 1; i >= 0; --i) {
            if (frameBox(i).contains(pos)) {
                m_drag = Drag::Move;
                m_dragFrame = i;
                break;
            }
        }
    }
    if (m_drag == Drag::None) {
        return;
    }
    // Selecting comes before the callback, because the callback refreshes the frame list and
    // fields from the session's selection.
    m_session.select(m_dragFrame);
    m_pressPos = pos;
    // Keeps the rectangle as it was at the press. Moves are computed from this copy and the total
    // pointer distance, so rounding or limiting in one step cannot build up over a long drag.
    m_startRect = m_session.frames()[static_cast<std::size_t>(m_dragFrame)].rect;
    update();
    if (onFramesChanged) {
        onFramesChanged();
    }
}

void SpritePreview::mouseMoveEvent(QMouseEvent* event) {
    // Without a drag, a move just updates the cursor. The test uses the same rectangle as
    // mousePressEvent(), so the resize cursor appears exactly where a press would start a resize;
    // the two must be changed together.
    if (m_drag == Drag::None) {
        const int selected = m_session.selected();
        const bool overHandle =
            selected >= 0 && m_session.settings.spriteMode == "multiple" &&
            QRectF(frameBox(selected).bottomRight() - QPointF(kHandle, kHandle), QSizeF(kHandle + 2, kHandle + 2))
                .contains(event->position());
        setCursor(overHandle ? Qt::SizeFDiagCursor : Qt::ArrowCursor);
        return;
    }
    // Pointer movement in image pixels: image size ÷ displayed size.
    const QPointF delta = (event->position() - m_pressPos) / m_scale;
    // At a scale of 4, a pointer moved 10 widget pixels gives a delta of 2.5 image pixels. The
    // fraction is passed on as it is, so fitting the result to whole pixels is left to the
    // session.
    if (m_drag == Drag::Move) {
        m_session.moveFrame(m_dragFrame, m_startRect.x + delta.x(), m_startRect.y + delta.y());
    } else {
        m_session.resizeFrame(m_dragFrame, m_startRect.width + delta.x(), m_startRect.height + delta.y());
    }
    update();
    if (onFramesChanged) {
        onFramesChanged();
    }
}

void SpritePreview::mouseReleaseEvent(QMouseEvent*) {
    // Ends the drag without writing anything, since every move has already updated the session.
    // Clearing the index keeps it from referring to a frame that is deleted later.
    m_drag = Drag::None;
    m_dragFrame = -1;
}

void SpritePreview::wheelEvent(QWheelEvent* event) {
    if (event->modifiers().testFlag(Qt::ControlModifier) && onZoom) {
        onZoom(event->angleDelta().y() > 0 ? 1 : -1);
        event->accept();
        return;
    }
    // An ignored wheel event goes on to the parent, so turning the wheel without Ctrl scrolls the
    // surrounding scroll area.
    event->ignore();
}

// ---- Dialog ---------------------------------------------------------------------------------------------

SpriteImportDialog::SpriteImportDialog(QWidget* window, EditorStore& store, const std::string& imageId)
    : ModalOverlay(window, 1180), m_store(store), m_session(*store.getState().project, imageId) {
    setObjectName(QStringLiteral("spriteImportDialog"));
    // The default question, which setConfirmSurplus() can replace. The wording follows the count:
    // 1 gives "1 sprite frame" and "it", 3 gives "3 sprite frames" and "them". Cancel is the
    // default button, so pressing Enter does not remove anything.
    m_confirmSurplus = [this](int count) {
        const QString text =
            QStringLiteral("Applying removes %1 sprite frame%2 beyond the new frame count. Sprites, animations "
                           "and other references that use %3 will be cleared.")
                .arg(count)
                .arg(count == 1 ? QString() : QStringLiteral("s"))
                .arg(count == 1 ? QStringLiteral("it") : QStringLiteral("them"));
        return QMessageBox::warning(this, QStringLiteral("Remove sprite frames"), text,
                                    QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel) == QMessageBox::Ok;
    };
    QVBoxLayout* layout = cardLayout();
    layout->addWidget(label(QStringLiteral("Sprite Import Settings"), "dialogTitle", card()));
    layout->addWidget(label(QString::fromStdString(m_session.imageName()) + QStringLiteral(" · ") +
                                QString::number(m_session.width()) + QStringLiteral(" × ") +
                                QString::number(m_session.height()),
                            "dialogFooter", card()));
    auto* columns = new QHBoxLayout;
    columns->setSpacing(16);
    // All three columns must exist before the first refresh below, because refreshFrames() writes
    // to the list and also repaints the preview.
    columns->addWidget(buildSettings());
    columns->addWidget(buildPreview(), 1);
    columns->addWidget(buildFrames());
    layout->addLayout(columns, 1);
    auto* footer = new QHBoxLayout;
    footer->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), card());
    cancel->setObjectName(QStringLiteral("secondaryButton"));
    auto* applyButton = new QPushButton(QStringLiteral("Apply"), card());
    applyButton->setObjectName(QStringLiteral("primaryButton"));
    footer->addWidget(cancel);
    footer->addWidget(applyButton);
    layout->addLayout(footer);
    // Leaves 48 pixels of the window free up to a limit of 680: a window 600 high gives 552, one
    // 900 high gives 680.
    card()->setMinimumHeight(std::clamp(window->height() - 48, 0, 680));
    connect(cancel, &QPushButton::clicked, this, [this] { close(); });
    connect(applyButton, &QPushButton::clicked, this, [this] { apply(); });
    // Sets the flag so that a running job stops early. Deletion is deferred because close() is
    // called from the dialog's own methods, which must be able to return first.
    onClosed([this] {
        m_cancelled->store(true);
        deleteLater();
    });
    refreshSettings();
    refreshFrames();

    // The picture is decoded off the UI thread; the preview shows the frame boxes meanwhile.
    const AssetData* image = findAsset(*store.getState().project, imageId);
    if (image != nullptr) {
        // The QPointer becomes null when the dialog is deleted. The worker merely carries it
        // along; it is tested and used on the GUI thread, where the deletion also happens, so the
        // dialog cannot vanish between the test and the use.
        QPointer<SpriteImportDialog> self(this);
        // The job holds its own `src` and a shared pointer to the flag, so it touches neither the
        // dialog nor the store from the worker thread, and the flag outlives the dialog.
        detectionPool().start([self, src = image->src, cancelled = m_cancelled] {
            if (cancelled->load()) {
                return;
            }
            QImage picture = decodeAssetImage(src.str());
            // Posted to qApp and not to the dialog, because the application object is still there
            // when the dialog has been closed during decoding. The queued connection moves the
            // call to the GUI thread, where widgets may be touched.
            QMetaObject::invokeMethod(
                qApp,
                [self, picture = std::move(picture)] {
                    if (self) {
                        self->m_preview->setImage(picture);
                    }
                },
                Qt::QueuedConnection);
        });
    }
    open();
    // Queued so that it runs after control returns to the event loop, when the opened dialog can
    // have been laid out. Called directly, it could measure a viewport that does not have its
    // final size yet.
    QMetaObject::invokeMethod(this, [this] { fitZoom(); }, Qt::QueuedConnection);
}

SpriteImportDialog::~SpriteImportDialog() {
    // Covers a dialog that is destroyed without being closed, for example along with its parent
    // window.
    m_cancelled->store(true);
}

QWidget* SpriteImportDialog::buildSettings() {
    auto* column = new QWidget(card());
    column->setFixedWidth(260);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* form = new QFormLayout;
    m_spriteMode = choiceBox(kSpriteModes, column);
    m_pixelsPerUnit = new QDoubleSpinBox(column);
    m_pixelsPerUnit->setRange(1, 100000);
    m_pixelsPerUnit->setDecimals(2);
    m_pixelsPerUnit->setKeyboardTracking(false);
    m_filterMode = choiceBox(kFilterModes, column);
    m_wrapMode = choiceBox(kWrapModes, column);
    form->addRow(QStringLiteral("Sprite Mode"), m_spriteMode);
    form->addRow(QStringLiteral("Pixels Per Unit"), m_pixelsPerUnit);
    form->addRow(QStringLiteral("Filter Mode"), m_filterMode);
    form->addRow(QStringLiteral("Wrap Mode"), m_wrapMode);
    layout->addLayout(form);

    m_sliceGroup = new QWidget(column);
    auto* sliceLayout = new QVBoxLayout(m_sliceGroup);
    sliceLayout->setContentsMargins(0, 8, 0, 0);
    sliceLayout->addWidget(label(QStringLiteral("SLICE"), "kicker", m_sliceGroup));
    auto* modeForm = new QFormLayout;
    m_sliceMode = choiceBox(kSliceModes, m_sliceGroup);
    modeForm->addRow(QStringLiteral("Mode"), m_sliceMode);
    sliceLayout->addLayout(modeForm);
    // Builds one block of number fields, stores each new box through the given member pointer and
    // returns the block's widget, so that refreshSettings() can show or hide it as a whole.
    const auto rows = [this, sliceLayout](std::initializer_list<std::pair<const char*, QSpinBox**>> fields, int minimum) {
        auto* holder = new QWidget(m_sliceGroup);
        auto* rowForm = new QFormLayout(holder);
        rowForm->setContentsMargins(0, 0, 0, 0);
        for (const auto& [name, box] : fields) {
            *box = wholeBox(holder, minimum);
            rowForm->addRow(QString::fromLatin1(name), *box);
            // Connected after wholeBox() has set the range. A minimum of 1 moves a new box from 0
            // to 1 and emits valueChanged, which would call readSettings() while other fields are
            // still null.
            connect(*box, &QSpinBox::valueChanged, this, [this] { readSettings(); });
        }
        sliceLayout->addWidget(holder);
        return holder;
    };
    // Cell sizes and counts start at 1, since a grid needs at least one pixel and one cell, while
    // offsets and padding may be 0.
    m_cellSizeRows = rows({{"Cell Width", &m_cellWidth}, {"Cell Height", &m_cellHeight}}, 1);
    m_cellCountRows = rows({{"Columns", &m_columns}, {"Rows", &m_rows}}, 1);
    m_gridRows = rows({{"Offset X", &m_offsetX}, {"Offset Y", &m_offsetY}, {"Padding X", &m_paddingX},
                       {"Padding Y", &m_paddingY}},
                      0);
    m_sliceButton = new QPushButton(QStringLiteral("Slice"), m_sliceGroup);
    sliceLayout->addWidget(m_sliceButton);
    m_progress = new QProgressBar(m_sliceGroup);
    m_progress->setRange(0, 100);
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(6);
    m_progress->hide();
    sliceLayout->addWidget(m_progress);
    m_sliceStatus = label(QString(), "dialogFooter", m_sliceGroup);
    m_sliceStatus->setWordWrap(true);
    sliceLayout->addWidget(m_sliceStatus);
    layout->addWidget(m_sliceGroup);
    layout->addStretch(1);

    // The combo boxes are connected once every field exists. Filling an empty box changes its
    // current index, and readSettings() reads all fields whichever one changed.
    for (QComboBox* box : {m_spriteMode, m_filterMode, m_wrapMode, m_sliceMode}) {
        connect(box, &QComboBox::currentIndexChanged, this, [this] { readSettings(); });
    }
    connect(m_pixelsPerUnit, &QDoubleSpinBox::valueChanged, this, [this] { readSettings(); });
    connect(m_sliceButton, &QPushButton::clicked, this, [this] { slice(); });
    return column;
}

QWidget* SpriteImportDialog::buildPreview() {
    auto* column = new QWidget(card());
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* zoomRow = new QHBoxLayout;
    auto* hint = label(QStringLiteral("Drag a frame to move it. Drag its lower-right handle to resize."),
                       "dialogFooter", column);
    zoomRow->addWidget(hint, 1);
    m_zoomLabel = label(QString(), "dialogFooter", column);
    zoomRow->addWidget(m_zoomLabel);
    // The third value is the direction: -1 and 1 zoom by a step, 0 fits the image. The factors
    // 1.25 and 0.8 are reciprocal, so one step in and one step out lead from 100% to 125% and back
    // to 100%.
    for (const auto& [text, tip, step] : {std::tuple{"−", "Zoom out (Ctrl+wheel)", -1},
                                          std::tuple{"Fit", "Fit the image into the preview", 0},
                                          std::tuple{"+", "Zoom in (Ctrl+wheel)", 1}}) {
        auto* button = new QPushButton(QString::fromUtf8(text), column);
        button->setToolTip(QString::fromUtf8(tip));
        button->setFixedWidth(step == 0 ? 52 : 40);
        connect(button, &QPushButton::clicked, this, [this, step = step] {
            if (step == 0) {
                fitZoom();
            } else {
                setZoom(m_preview->scale() * (step > 0 ? 1.25 : 0.8));
            }
        });
        zoomRow->addWidget(button);
    }
    layout->addLayout(zoomRow);
    m_scroll = new QScrollArea(column);
    m_scroll->setAlignment(Qt::AlignCenter);
    m_scroll->setMinimumSize(360, 360);
    m_preview = new SpritePreview(m_session, m_scroll);
    m_scroll->setWidget(m_preview);
    // The scroll area must not stretch the preview, which sets its own fixed size from the zoom.
    m_scroll->setWidgetResizable(false);
    layout->addWidget(m_scroll, 1);
    // Runs on the press and on each move of a drag, so the list and the number fields follow the
    // pointer.
    m_preview->onFramesChanged = [this] {
        refreshFrames();
    };
    m_preview->onZoom = [this](int steps) { setZoom(m_preview->scale() * (steps > 0 ? 1.25 : 0.8)); };
    return column;
}

QWidget* SpriteImportDialog::buildFrames() {
    auto* column = new QWidget(card());
    column->setFixedWidth(290);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    m_framesTitle = label(QString(), "sectionTitle", column);
    layout->addWidget(m_framesTitle);
    m_frameList = new QListWidget(column);
    m_frameList->setMinimumHeight(140);
    layout->addWidget(m_frameList, 1);
    auto* buttons = new QHBoxLayout;
    auto* add = new QPushButton(QStringLiteral("Add"), column);
    m_duplicate = new QPushButton(QStringLiteral("Duplicate"), column);
    m_delete = new QPushButton(QStringLiteral("Delete"), column);
    buttons->addWidget(add);
    buttons->addWidget(m_duplicate);
    buttons->addWidget(m_delete);
    layout->addLayout(buttons);
    m_frameFields = new QWidget(column);
    auto* form = new QFormLayout(m_frameFields);
    form->setContentsMargins(0, 6, 0, 0);
    m_frameName = new QLineEdit(m_frameFields);
    m_x = wholeBox(m_frameFields, 0);
    m_y = wholeBox(m_frameFields, 0);
    m_width = wholeBox(m_frameFields, 1);
    m_height = wholeBox(m_frameFields, 1);
    m_pivotPreset = new QComboBox(m_frameFields);
    // "Custom" carries no value, which the handler below takes as a sign to leave the pivot alone.
    // It has to stay at index 0, where refreshSelectedFrame() returns the box.
    m_pivotPreset->addItem(QStringLiteral("Custom"), QString());
    for (const Choice& pivot : kPivots) {
        m_pivotPreset->addItem(QString::fromLatin1(pivot.label), QString::fromLatin1(pivot.value));
    }
    m_pivotX = unitBox(m_frameFields);
    m_pivotY = unitBox(m_frameFields);
    form->addRow(QStringLiteral("Name"), m_frameName);
    form->addRow(QStringLiteral("X"), m_x);
    form->addRow(QStringLiteral("Y"), m_y);
    form->addRow(QStringLiteral("Width"), m_width);
    form->addRow(QStringLiteral("Height"), m_height);
    form->addRow(QStringLiteral("Pivot"), m_pivotPreset);
    form->addRow(QStringLiteral("Pivot X"), m_pivotX);
    form->addRow(QStringLiteral("Pivot Y"), m_pivotY);
    layout->addWidget(m_frameFields);

    // Handles a row picked by the user. Changes made by refreshFrames() are skipped, and so is row
    // -1, which the list reports when it has no current row.
    connect(m_frameList, &QListWidget::currentRowChanged, this, [this](int row) {
        if (m_refreshing || row < 0) {
            return;
        }
        m_session.select(row);
        m_preview->update();
        refreshSelectedFrame();
    });
    connect(add, &QPushButton::clicked, this, [this] {
        m_session.addFrame();
        refreshFrames();
    });
    connect(m_duplicate, &QPushButton::clicked, this, [this] {
        m_session.duplicateSelected();
        refreshFrames();
    });
    connect(m_delete, &QPushButton::clicked, this, [this] {
        m_session.deleteSelected();
        refreshFrames();
    });
    // textEdited fires for typing but not for setText(), so refreshing the field does not come
    // back here. Just the one row is rewritten, in the same format as in refreshFrames(); item()
    // returns null if there is no such row.
    connect(m_frameName, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_session.setName(m_session.selected(), text.toStdString());
        if (QListWidgetItem* row = m_frameList->item(m_session.selected())) {
            const SpriteFrameRect& r = m_session.frames()[static_cast<std::size_t>(m_session.selected())].rect;
            row->setText(QStringLiteral("%1   %2   %3×%4")
                             .arg(m_session.selected())
                             .arg(QString::fromStdString(m_session.displayName(m_session.selected())))
                             .arg(r.width)
                             .arg(r.height));
        }
    });
    for (QSpinBox* box : {m_x, m_y, m_width, m_height}) {
        connect(box, &QSpinBox::valueChanged, this, [this] { writeSelectedRect(); });
    }
    // `activated` is emitted for a choice by the user even if the index stays the same, and not
    // for setCurrentIndex(). The chosen preset therefore turns into two numbers, and resetting the
    // box afterwards does not trigger another change.
    connect(m_pivotPreset, &QComboBox::activated, this, [this](int index) {
        const QString preset = m_pivotPreset->itemData(index).toString();
        if (!preset.isEmpty()) {
            m_session.setPivot(m_session.selected(), pivotPreset(preset.toStdString()));
            refreshSelectedFrame();
        }
    });
    // Either field writes both coordinates, because the session takes the pivot as a pair.
    for (QDoubleSpinBox* box : {m_pivotX, m_pivotY}) {
        connect(box, &QDoubleSpinBox::valueChanged, this, [this] {
            m_session.setPivot(m_session.selected(), {m_pivotX->value(), m_pivotY->value()});
            refreshSelectedFrame();
        });
    }
    return column;
}

// Copies all settings fields into the session, whichever one changed, then calls refreshSettings()
// so that dependent rows appear or disappear and values outside the limits are corrected on
// screen.
void SpriteImportDialog::readSettings() {
    if (m_refreshing) {
        return;
    }
    SpriteImportSettings& s = m_session.settings;
    s.spriteMode = chosen(m_spriteMode);
    s.pixelsPerUnit = m_pixelsPerUnit->value();
    s.filterMode = chosen(m_filterMode);
    s.wrapMode = chosen(m_wrapMode);
    s.slice.mode = chosen(m_sliceMode);
    s.slice.cellWidth = m_cellWidth->value();
    s.slice.cellHeight = m_cellHeight->value();
    s.slice.columns = m_columns->value();
    s.slice.rows = m_rows->value();
    s.slice.offset = {static_cast<double>(m_offsetX->value()), static_cast<double>(m_offsetY->value())};
    s.slice.padding = {static_cast<double>(m_paddingX->value()), static_cast<double>(m_paddingY->value())};
    refreshSettings();
    m_preview->update();
}

void SpriteImportDialog::refreshSettings() {
    m_refreshing = true;
    // The limits are applied to a copy, so this method changes what the fields show and leaves the
    // session's settings untouched.
    const SpriteImportSettings s = clampSpriteImportSettings(m_session.settings);
    choose(m_spriteMode, s.spriteMode);
    setNumber(m_pixelsPerUnit, s.pixelsPerUnit);
    choose(m_filterMode, s.filterMode);
    choose(m_wrapMode, s.wrapMode);
    choose(m_sliceMode, s.slice.mode);
    setWhole(m_cellWidth, s.slice.cellWidth);
    setWhole(m_cellHeight, s.slice.cellHeight);
    setWhole(m_columns, s.slice.columns);
    setWhole(m_rows, s.slice.rows);
    setWhole(m_offsetX, s.slice.offset.x);
    setWhole(m_offsetY, s.slice.offset.y);
    setWhole(m_paddingX, s.slice.padding.x);
    setWhole(m_paddingY, s.slice.padding.y);
    const bool multiple = s.spriteMode == "multiple";
    m_sliceGroup->setVisible(multiple);
    // Size and count rows exclude each other, and both grid modes share the offset and padding
    // rows. "automatic" and "manual" show no number fields.
    m_cellSizeRows->setVisible(s.slice.mode == "cell-size");
    m_cellCountRows->setVisible(s.slice.mode == "cell-count");
    m_gridRows->setVisible(s.slice.mode == "cell-size" || s.slice.mode == "cell-count");
    m_sliceButton->setText(m_detecting ? QStringLiteral("Detecting…") : QStringLiteral("Slice"));
    m_sliceButton->setEnabled(!m_detecting);
    m_refreshing = false;
}

// Brings the list in line with the session after frames were added, removed, changed or selected,
// then refreshes the fields below it and the preview.
void SpriteImportDialog::refreshFrames() {
    m_refreshing = true;
    const auto& frames = m_session.frames();
    m_framesTitle->setText(QStringLiteral("Frames (%1)").arg(frames.size()));
    // Rows are rewritten in place, so that a drag in the preview does not rebuild the list each move.
    while (m_frameList->count() > static_cast<int>(frames.size())) {
        // takeItem() hands the item over to the caller, so it has to be deleted here. With 5 rows
        // and 3 frames this removes rows 4 and 3. Removing the current row makes the list pick
        // another, and m_refreshing keeps that from changing the session's selection.
        delete m_frameList->takeItem(m_frameList->count() - 1);
    }
    for (int i = 0; i < static_cast<int>(frames.size()); ++i) {
        const SpriteFrameRect& r = frames[static_cast<std::size_t>(i)].rect;
        const QString text = QStringLiteral("%1   %2   %3×%4")
                                 .arg(i)
                                 .arg(QString::fromStdString(m_session.displayName(i)))
                                 .arg(r.width)
                                 .arg(r.height);
        if (i < m_frameList->count()) {
            if (m_frameList->item(i)->text() != text) {
                m_frameList->item(i)->setText(text);
            }
        } else {
            m_frameList->addItem(text);
        }
    }
    m_frameList->setCurrentRow(m_session.selected());
    // Cleared before refreshSelectedFrame(), which sets and clears the same flag itself. It is a
    // plain bool and not a counter, so a nested refresh would end the protection too early.
    m_refreshing = false;
    m_duplicate->setEnabled(m_session.selected() >= 0);
    m_delete->setEnabled(m_session.selected() >= 0);
    refreshSelectedFrame();
    m_preview->update();
}

void SpriteImportDialog::refreshSelectedFrame() {
    const int index = m_session.selected();
    m_frameFields->setEnabled(index >= 0);
    // With no selection the fields are disabled and keep their last values, and the lookup below,
    // which would need a valid index, is not reached.
    if (index < 0) {
        return;
    }
    const SpriteFrameData& frame = m_session.frames()[static_cast<std::size_t>(index)];
    m_refreshing = true;
    // While the user is typing, the name field is left alone; setText() would move the cursor to
    // the end and could replace unfinished text with the display name.
    if (!m_frameName->hasFocus()) {
        const QSignalBlocker block(m_frameName);
        m_frameName->setText(QString::fromStdString(m_session.displayName(index)));
    }
    setWhole(m_x, frame.rect.x);
    setWhole(m_y, frame.rect.y);
    setWhole(m_width, frame.rect.width);
    setWhole(m_height, frame.rect.height);
    setNumber(m_pivotX, frame.pivot.x);
    setNumber(m_pivotY, frame.pivot.y);
    {
        const QSignalBlocker block(m_pivotPreset);
        // The box returns to "Custom" for every frame, because presets are an input shortcut and
        // the stored pivot is just the two numbers.
        m_pivotPreset->setCurrentIndex(0);
    }
    m_refreshing = false;
    m_preview->update();
}

void SpriteImportDialog::writeSelectedRect() {
    if (m_refreshing) {
        return;
    }
    // All four values are sent together, after an empty first initialiser. refreshFrames() then
    // reads the rectangle back, so the fields and the list row show what the session kept, even if
    // it differs from what was typed.
    m_session.setRect(m_session.selected(), {{},
                                             static_cast<double>(m_x->value()),
                                             static_cast<double>(m_y->value()),
                                             static_cast<double>(m_width->value()),
                                             static_cast<double>(m_height->value())});
    refreshFrames();
}

// Replaces the frames according to the slice mode. Both grid modes go through gridFrames(), while
// "automatic" returns before the refresh because its frames arrive later from the worker.
void SpriteImportDialog::slice() {
    if (m_detecting) {
        return;
    }
    const std::string& mode = m_session.settings.slice.mode;
    // Removes the message of an earlier run, which would otherwise stand beside frames it does not
    // describe.
    m_sliceStatus->clear();
    if (mode == "automatic") {
        startDetection();
        return;
    }
    if (mode == "manual") {
        m_session.sliceManual();
    } else {
        m_session.takeSlice(m_session.gridFrames());
    }
    refreshFrames();
}

void SpriteImportDialog::startDetection() {
    const AssetData* image = findAsset(*m_store.getState().project, m_session.imageId());
    if (image == nullptr) {
        return;
    }
    // Set before refreshSettings(), which reads it to disable the button and show "Detecting…".
    // While it is set, slice() and apply() both return without doing anything.
    m_detecting = true;
    m_progress->setValue(0);
    m_progress->show();
    refreshSettings();
    QPointer<SpriteImportDialog> self(this);
    detectionPool().start([self, src = image->src, cancelled = m_cancelled] {
        OpaqueRegionResult result;
        QString failure;
        // An exception that left the worker function would end the program, so a decoding error is
        // carried back as text and shown in the status line.
        try {
            const DecodedImage decoded = decodeImage(parseDataUrl(src.str()).bytes);
            // Starting at -1 lets 0% be reported. An update is posted just when the whole
            // percentage changes: 0.425 and 0.428 both give 42 and cause one event, which keeps
            // the GUI thread from being flooded.
            int lastPercent = -1;
            OpaqueRegionLimits limits;
            limits.maxRegions = SpriteEditorSession::kMaxDetectedRegions;
            // Captures local variables by reference, which is valid because it is called during
            // the detection below. The update it posts runs later and therefore holds copies.
            limits.progress = [&](double done) {
                const int percent = static_cast<int>(done * 100);
                if (percent != lastPercent) {
                    lastPercent = percent;
                    QMetaObject::invokeMethod(
                        qApp,
                        [self, percent] {
                            if (self) {
                                self->m_progress->setValue(percent);
                            }
                        },
                        Qt::QueuedConnection);
                }
                // Returning false asks the detection to stop, so closing the dialog ends a long
                // scan at the next progress report.
                return !cancelled->load();
            };
            result = detectOpaqueSpriteRegions(decoded.pixels, decoded.width, decoded.height, 16, limits);
        } catch (const std::exception& error) {
            failure = QString::fromUtf8(error.what());
        }
        // Events of equal priority for one receiver are delivered in the order posted, so this
        // runs after all progress updates and none of them can follow the hidden bar.
        QMetaObject::invokeMethod(
            qApp,
            [self, result = std::move(result), failure] {
                // The flag is set when the dialog is closing or destroyed, so a cancelled result
                // has no user waiting for it and nothing needs to be reset.
                if (!self || result.cancelled) {
                    return;
                }
                self->m_detecting = false;
                self->m_progress->hide();
                // After an error takeSlice() is not called, so the frames from before the attempt
                // stay in place.
                if (!failure.isEmpty()) {
                    self->m_sliceStatus->setText(failure);
                } else {
                    self->m_session.takeSlice(result.frames);
                    // Reaching the cap is not an error: the regions found so far are taken over,
                    // and the message tells the user that the image holds more.
                    if (result.capped) {
                        self->m_sliceStatus->setText(
                            QStringLiteral("Stopped at %1 regions: the image has more. Clean up its transparent "
                                           "areas or slice it by a grid.")
                                .arg(SpriteEditorSession::kMaxDetectedRegions));
                    } else {
                        self->m_sliceStatus->setText(QStringLiteral("%1 regions found").arg(result.frames.size()));
                    }
                }
                // Runs after m_detecting was cleared, so the button becomes usable again, on
                // success as well as after an error.
                self->refreshSettings();
                self->refreshFrames();
            },
            Qt::QueuedConnection);
    });
}

void SpriteImportDialog::waitForDetection() {
    // Waiting for the worker is not enough, because its results are merely posted to qApp and
    // m_detecting would still be true. Sending the pending events at once runs those handlers
    // before this returns. It must be called on the GUI thread, and it also waits for the picture
    // to be decoded.
    detectionPool().waitForDone();
    QCoreApplication::sendPostedEvents(qApp, QEvent::MetaCall);
}

// Also returns false while detection is running, so a half-finished slicing is not written. If the
// confirm function was set to empty, surplus frames are removed without a question.
bool SpriteImportDialog::apply() {
    if (m_detecting) {
        return false;
    }
    const std::vector<std::string> surplus = m_session.surplusFrameIds();
    if (!surplus.empty() && m_confirmSurplus && !m_confirmSurplus(static_cast<int>(surplus.size()))) {
        return false;
    }
    // Written before close(), which leads to the deletion of the dialog and its session.
    m_session.apply(m_store);
    close();
    return true;
}

void SpriteImportDialog::setZoom(double scale) {
    m_preview->setScale(scale);
    // The label reads the scale back from the preview, so it shows the limited value: a request
    // for 100 appears as 6400%.
    m_zoomLabel->setText(QStringLiteral("%1%").arg(std::lround(m_preview->scale() * 100)));
}

void SpriteImportDialog::fitZoom() {
    // Keeps the divisions below from dividing by zero.
    if (m_session.width() <= 0 || m_session.height() <= 0) {
        return;
    }
    // The 8 pixels leave a small margin around the image. The smaller ratio wins so that both
    // sides fit: a viewport of 408 × 408 leaves 400 × 400, and an image of 200 × 100 gives 2 and
    // 4, so the zoom becomes 200%. A viewport too small for the margin ends at the lower limit in
    // setScale().
    const QSize room = m_scroll->viewport()->size() - QSize(8, 8);
    setZoom(std::min(static_cast<double>(room.width()) / m_session.width(),
                     static_cast<double>(room.height()) / m_session.height()));
}

} // namespace zantu::editor
