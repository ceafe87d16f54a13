/*
 * Shows one tilemap layer as a row of controls and sends the user's edits to the store. Edits go
 * out through write as a small JSON object with a single key; values come back through setLayer,
 * which blocks the signals of controls it changes where needed, so showing a value is not mistaken
 * for an edit. An opacity drag holds a store transaction from press to release, and setLayer
 * leaves the slider alone during that time.
 */
#include "editor/tilemap/TilemapLayerRows.h"

#include "editor/theme/theme.h"
#include "shared/utils/json.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyle>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace zantu::editor {

TilemapLayerRow::TilemapLayerRow(EditorStore& store, std::string entityId, std::string layerId, QWidget* parent)
    : QFrame(parent), m_store(store), m_entityId(std::move(entityId)), m_layerId(std::move(layerId)) {
    setObjectName(QStringLiteral("tilemapLayerRow"));
    // The dynamic property "active" switches the border colour, so setLayer marks the active row
    // by changing that property and not the sheet.
    setStyleSheet(QStringLiteral("#tilemapLayerRow { border: 1px solid %1; border-radius: 4px; background: %2; }"
                                 "#tilemapLayerRow[active=\"true\"] { border-color: %3; }")
                      .arg(theme::colors::kBorder.name(), theme::colors::kRaised.name(),
                           theme::colors::kAccent.name()));
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral("Click to paint on this layer"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 3, 6, 3);
    layout->setSpacing(6);

    m_visible = new QToolButton(this);
    m_visible->setObjectName(QStringLiteral("layerVisibility"));
    m_visible->setToolTip(QStringLiteral("Toggle layer"));
    m_visible->setAccessibleName(QStringLiteral("Toggle layer"));
    m_visible->setAutoRaise(true);
    m_visible->setCursor(Qt::ArrowCursor);
    // The button has no checked state of its own; it writes the opposite of the value setLayer
    // showed last.
    connect(m_visible, &QToolButton::clicked, this, [this] { write("enabled", !m_enabled); });

    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("layerName"));
    m_name->setAccessibleName(QStringLiteral("Layer name"));
    m_name->setMinimumWidth(80);
    connect(m_name, &QLineEdit::editingFinished, this, [this] {
        // editingFinished also fires when the field merely loses focus, so only typed changes are
        // written. The flag is cleared before the write, so that a setLayer call caused by the
        // write may replace the text and a second signal writes nothing.
        if (m_name->isModified()) {
            m_name->setModified(false);
            write("name", m_name->text());
        }
    });

    m_tileset = new QComboBox(this);
    m_tileset->setObjectName(QStringLiteral("layerTileset"));
    m_tileset->setAccessibleName(QStringLiteral("Layer tileset"));
    m_tileset->setToolTip(QStringLiteral("The picture this layer's tiles come from"));
    m_tileset->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_tileset->setMinimumContentsLength(10);
    // activated fires for the user's choices but not for setCurrentIndex, so refilling the list in
    // setLayer does not write.
    connect(m_tileset, &QComboBox::activated, this, [this](int index) {
        const QString id = m_tileset->itemData(index).toString();
        // The "Default tileset" entry carries an empty id. It becomes an invalid QVariant, which
        // write turns into a JSON null.
        write("tilesetAssetId", id.isEmpty() ? QVariant() : QVariant(id));
        m_store.setSelectedTile(0); // the old index may not exist in the new tileset
    });

    m_collision = new QCheckBox(QStringLiteral(" Collision"), this);
    m_collision->setObjectName(QStringLiteral("layerCollision"));
    m_collision->setToolTip(QStringLiteral("Occupied cells of this layer are solid"));
    connect(m_collision, &QCheckBox::clicked, this, [this](bool on) { write("collision", on); });

    m_opacity = new QSlider(Qt::Horizontal, this);
    m_opacity->setObjectName(QStringLiteral("layerOpacity"));
    m_opacity->setAccessibleName(QStringLiteral("Layer opacity"));
    m_opacity->setToolTip(QStringLiteral("Opacity"));
    m_opacity->setRange(0, 10); // tenths
    m_opacity->setPageStep(1);
    m_opacity->setFixedWidth(80);
    m_opacityText = new QLabel(this);
    m_opacityText->setMinimumWidth(28);
    connect(m_opacity, &QSlider::sliderPressed, this, [this] {
        // Steps made from the keyboard do not press the slider, so they run without this
        // transaction.
        if (!m_drag) {
            m_drag.emplace(m_store.transaction()); // one drag, one undo step
        }
    });
    connect(m_opacity, &QSlider::sliderReleased, this, [this] { endDrag(); });
    // The slider counts tenths, so position 7 writes 0.7. valueChanged fires for setValue as well,
    // which is why setLayer blocks it.
    connect(m_opacity, &QSlider::valueChanged, this, [this](int tenths) { write("opacity", tenths / 10.0); });

    layout->addWidget(m_visible);
    layout->addWidget(m_name, 1);
    layout->addWidget(m_tileset, 1);
    layout->addWidget(m_collision);
    layout->addWidget(m_opacity);
    layout->addWidget(m_opacityText);
}

TilemapLayerRow::~TilemapLayerRow() {
    // The row can be deleted in the middle of a drag, when the panel rebuilds its list, and the
    // transaction must not outlive it.
    endDrag();
}

void TilemapLayerRow::endDrag() {
    m_drag.reset();
}

void TilemapLayerRow::setLayer(const TilemapLayer& layer, bool active, const ProjectData& project) {
    // m_active starts as false, so a first call with an inactive layer would look unchanged; the
    // test for a missing property makes sure it is set once.
    if (active != m_active || !property("active").isValid()) {
        setProperty("active", active);
        style()->unpolish(this); // the style sheet marks the active row
        style()->polish(this);
    }
    m_active = active;
    m_enabled = layer.enabled;
    m_visible->setIcon(theme::icon(layer.enabled ? QStringLiteral("preview") : QStringLiteral("hidden")));
    m_visible->setText(layer.enabled ? QString() : QStringLiteral("Hidden"));
    // A name that is being typed is kept, even if the store changes meanwhile.
    if (!m_name->hasFocus() || !m_name->isModified()) {
        const QSignalBlocker block(m_name);
        // setText moves the cursor to the end, so it is skipped when the text is already right.
        if (m_name->text() != QString::fromStdString(layer.name)) {
            m_name->setText(QString::fromStdString(layer.name));
        }
        m_name->setModified(false);
    }
    {
        const QSignalBlocker block(m_tileset);
        m_tileset->clear();
        m_tileset->addItem(QStringLiteral("Default tileset"), QString());
        const QString selected = QString::fromStdString(layer.tilesetAssetId.value_or(std::string()));
        int current = 0;
        for (const AssetPtr& asset : project.assets) {
            if (asset && asset->type == AssetType::Image) {
                m_tileset->addItem(QString::fromStdString(asset->name), QString::fromStdString(asset->id));
                if (QString::fromStdString(asset->id) == selected) {
                    current = m_tileset->count() - 1;
                }
            }
        }
        // The layer names a tileset that is not among the project's images. An extra entry keeps
        // its id, so the row does not claim the default tileset.
        if (!selected.isEmpty() && current == 0) {
            m_tileset->addItem(QStringLiteral("Missing tileset"), selected);
            current = m_tileset->count() - 1;
        }
        m_tileset->setCurrentIndex(current);
    }
    {
        const QSignalBlocker block(m_collision);
        m_collision->setChecked(layer.collision);
    }
    // NaN and infinity count as fully opaque. An opacity of 0.37 puts the slider at 4, while the
    // label still reads 37%.
    const double opacity = std::isfinite(layer.opacity) ? std::clamp(layer.opacity, 0.0, 1.0) : 1.0;
    // During a drag the slider belongs to the user's hand; only the label follows the stored
    // value.
    if (!m_drag) {
        const QSignalBlocker block(m_opacity);
        m_opacity->setValue(static_cast<int>(std::lround(opacity * 10)));
    }
    m_opacityText->setText(QStringLiteral("%1%").arg(std::lround(opacity * 100)));
}

void TilemapLayerRow::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // Pressing a control never reaches here: each control takes its own press.
        m_store.setActiveTilemapLayer(m_entityId, m_layerId);
        // Another layer may use another tileset, so the picked tile goes back to the first one.
        m_store.setSelectedTile(0);
    }
    QFrame::mousePressEvent(event);
}

void TilemapLayerRow::write(const char* key, const QVariant& value) {
    Json partial = Json::object();
    // The QVariant's type decides the JSON type. Only bool, double and QString are carried over;
    // anything else is written as null, so an int has to be converted to double by the caller.
    switch (value.typeId()) {
    case QMetaType::Bool:
        partial[key] = value.toBool();
        break;
    case QMetaType::Double:
        partial[key] = value.toDouble();
        break;
    case QMetaType::QString:
        partial[key] = value.toString().toStdString();
        break;
    default:
        partial[key] = nullptr;
        break;
    }
    // write runs inside Qt signal handlers, and an exception must not travel through Qt's event
    // loop, so a failed update ends as a console message.
    try {
        m_store.updateTilemapLayer(m_entityId, m_layerId, partial);
    } catch (const std::exception& error) {
        m_store.addConsole(ConsoleLevel::Error, error.what(), "Tilemap");
    }
}

} // namespace zantu::editor
