/*
 * Builds a settings panel and keeps it in step with the editor store in both directions. User
 * edits go from a control's signal to a store update. Changes to the project or active scene come
 * back through the subscription to refresh, which copies state into the controls with their
 * signals blocked so that showing a value never writes it again. While the panel is hidden, a
 * change only sets m_dirty, and showEvent catches up later. The chips and matrix are rebuilt only
 * when the list of layer names differs from m_shownLayers; otherwise the existing boxes are just
 * ticked again.
 */
#include "editor/inspector/ProjectSettingsEditor.h"

#include "editor/inspector/ComponentCard.h"
#include "shared/types/project.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace zantu::editor {
namespace {

/// Lays chips out left to right, wrapping onto new lines.
class FlowLayout final : public QLayout {
public:
    explicit FlowLayout(QWidget* parent) : QLayout(parent) { setContentsMargins(0, 0, 0, 0); }
    // The layout owns its items, so it must empty itself here. Taking index 0 until it returns
    // null frees each QLayoutItem once; the chip widgets belong to their parent widget and are not
    // deleted by this loop.
    ~FlowLayout() override {
        while (QLayoutItem* item = takeAt(0))
            delete item;
    }
    void addItem(QLayoutItem* item) override { m_items.push_back(item); }
    int count() const override { return static_cast<int>(m_items.size()); }
    QLayoutItem* itemAt(int index) const override {
        return index >= 0 && index < count() ? m_items[static_cast<std::size_t>(index)] : nullptr;
    }
    // Hands ownership of the item to the caller. An index out of range gives null, which is what
    // ends the destructor's loop and what Qt relies on when it walks a layout.
    QLayoutItem* takeAt(int index) override {
        if (index < 0 || index >= count())
            return nullptr;
        QLayoutItem* item = m_items[static_cast<std::size_t>(index)];
        m_items.erase(m_items.begin() + index);
        return item;
    }
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    // A dry run of the same pass that setGeometry uses, so the height reported for a width is the
    // height the chips then take. The rectangle's own height of 0 does not matter, because arrange
    // reads only its position and right edge.
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    void setGeometry(const QRect& rect) override {
        QLayout::setGeometry(rect);
        arrange(rect, true);
    }
    QSize sizeHint() const override { return minimumSize(); }
    // The widest and the tallest single item, since in the narrowest case each chip has a line to
    // itself. The extra height that wrapping needs is reported through heightForWidth instead.
    QSize minimumSize() const override {
        QSize size;
        for (const QLayoutItem* item : m_items)
            size = size.expandedTo(item->minimumSize());
        return size;
    }

private:
    // Walks the items once, keeping the next free position in x and y and the tallest item of the
    // current line. It returns the height used and moves widgets only when place is set. Two lines
    // of 22 high chips give 22 + 4 + 22 = 48, with no gap after the last line.
    int arrange(const QRect& rect, bool place) const {
        constexpr int kGap = 4;
        int x = rect.x();
        int y = rect.y();
        int line = 0;
        for (QLayoutItem* item : m_items) {
            const QSize hint = item->sizeHint();
            // QRect::right() is x + width - 1, hence the + 1. In a width of 100, a 60 wide chip
            // moves x to 64, and a 40 wide one would end at 104, so it wraps. The line > 0 test
            // keeps a chip that is wider than the whole area from wrapping off a line that is
            // still empty.
            if (x + hint.width() > rect.right() + 1 && line > 0) {
                x = rect.x();
                y += line + kGap;
                line = 0;
            }
            if (place)
                item->setGeometry(QRect(QPoint(x, y), hint));
            x += hint.width() + kGap;
            line = std::max(line, hint.height());
        }
        return y + line - rect.y();
    }

    std::vector<QLayoutItem*> m_items;
};

/// A collision matrix box: the whole cell takes the click, not only the indicator.
class MatrixCell final : public QCheckBox {
public:
    using QCheckBox::QCheckBox;

protected:
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

QLabel* sectionTitle(const QString& text, QWidget* parent) {
    auto* title = new QLabel(text, parent);
    title->setObjectName(QStringLiteral("settingsTitle"));
    return title;
}

QLabel* hint(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("hint"));
    label->setWordWrap(true);
    return label;
}

QString percent(int value) {
    return QStringLiteral("%1%").arg(value);
}

/// The side of a collision matrix box, and the widest a row's layer name may be before it is shortened.
constexpr int kMatrixCell = 20;
constexpr int kMatrixLabelWidth = 110;

// Maps a stored 0 to 1 value to a whole slider position, with NaN and infinity becoming 0 and
// values outside the range clamped. Rounding matters because 0.29 * 100 comes out just below 29 in
// floating point and plain truncation would show 28.
int toSlider(double value) {
    return static_cast<int>(std::lround(std::clamp(std::isfinite(value) ? value : 0.0, 0.0, 1.0) * 100));
}

// Shows a stored volume without sending it back to the store. A slider the user is holding keeps
// its position, so a refresh caused by the drag can't pull the handle away; the label is then
// taken from the slider rather than from value.
void setSlider(QSlider* slider, QLabel* label, int value) {
    if (!slider->isSliderDown()) {
        const QSignalBlocker block(slider);
        slider->setValue(value);
    }
    label->setText(percent(slider->value()));
}

} // namespace

// Creates the controls section by section, then subscribes and fills them. The subscription comes
// after the widgets because its callback leads to refresh, which uses nearly all of them without
// null checks.
ProjectSettingsEditor::ProjectSettingsEditor(EditorStore& store, QWidget* parent) : QWidget(parent), m_store(store) {
    setObjectName(QStringLiteral("projectSettings"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 8, 0, 0);
    layout->setSpacing(6);

    // Ambient light of the active scene.
    layout->addWidget(sectionTitle(QStringLiteral("Ambient Light"), this));
    auto* ambient = new QGridLayout;
    ambient->setColumnStretch(1, 1);
    m_ambientColor = new QPushButton(this);
    m_ambientColor->setObjectName(QStringLiteral("colorButton"));
    m_ambientColor->setToolTip(QStringLiteral("Ambient colour"));
    ambient->addWidget(new QLabel(QStringLiteral("Color"), this), 0, 0);
    ambient->addWidget(m_ambientColor, 0, 1, 1, 2);
    m_ambientIntensity = addSlider(ambient, 1, QStringLiteral("Intensity"), m_ambientValue);
    // Arrow keys move by 5 positions, which is one 0.05 step of intensity. With a step of 1, a key
    // press from 40 to 41 would round back to the same stored value.
    m_ambientIntensity->setSingleStep(5);
    m_ambientIntensity->setPageStep(10);
    layout->addLayout(ambient);
    layout->addWidget(
        hint(QStringLiteral("Darkens this scene before Light 2D entities add their glow. 0 is full-bright."), this));
    connect(m_ambientColor, &QPushButton::clicked, this, [this] {
        // The button's text is the current colour, as refresh writes it there, so the dialog opens
        // on that colour. Cancelling returns an invalid QColor and nothing is written. HexRgb
        // stores six digits and leaves alpha out.
        const QColor chosen =
            QColorDialog::getColor(QColor(m_ambientColor->text()), this, QStringLiteral("Ambient color"));
        if (chosen.isValid())
            m_store.updateSceneAmbientLight({.ambientColor = chosen.name(QColor::HexRgb).toUpper().toStdString()});
    });
    // Rounds the position to the nearest multiple of 5 before storing it: 37 gives round(7.4) *
    // 0.05 = 0.35, and 38 gives round(7.6) * 0.05 = 0.40.
    connect(m_ambientIntensity, &QSlider::valueChanged, this, [this](int value) {
        // Slider positions are whole hundredths; intensity moves in steps of 0.05.
        const double stepped = std::round(value / 5.0) * 0.05;
        m_ambientValue->setText(QString::number(stepped, 'f', 2));
        m_store.updateSceneAmbientLight({.ambientIntensity = stepped});
    });

    // Audio mixer.
    layout->addWidget(sectionTitle(QStringLiteral("Audio Mixer"), this));
    m_mute = new QCheckBox(QStringLiteral("Mute all audio"), this);
    layout->addWidget(m_mute);
    connect(m_mute, &QCheckBox::toggled, this, [this](bool on) { m_store.updateAudioMixerSettings({.muted = on}); });
    auto* mixer = new QGridLayout;
    mixer->setColumnStretch(1, 1);
    const std::pair<const char*, MixerSlider*> buses[] = {
        {"Master", &m_master}, {"Music", &m_music}, {"SFX", &m_sfx}, {"UI", &m_ui}};
    int row = 0;
    for (const auto& [name, bus] : buses) {
        // addSlider fills bus->value through its reference parameter, so the label pointer can be
        // read only after this call.
        bus->slider = addSlider(mixer, row++, QString::fromUtf8(name), bus->value);
        QSlider* slider = bus->slider;
        QLabel* value = bus->value;
        // The handler outlives this loop and the local table, so it captures its own copies of the
        // name and the label pointer.
        const std::string which = name;
        connect(slider, &QSlider::valueChanged, this, [this, which, value](int position) {
            value->setText(percent(position));
            const double volume = position / 100.0;
            // Only the field of the bus that moved is filled in; the other fields stay as
            // AudioMixerUpdate creates them. A name that matches none of the three tests is taken
            // to be the UI bus.
            AudioMixerUpdate update;
            if (which == "Master")
                update.masterVolume = volume;
            else if (which == "Music")
                update.music = volume;
            else if (which == "SFX")
                update.sfx = volume;
            else
                update.ui = volume;
            m_store.updateAudioMixerSettings(update);
        });
    }
    layout->addLayout(mixer);
    layout->addWidget(
        hint(QStringLiteral("Author-defined defaults. Players can override these at runtime via the Audio "
                            "scripting API; their saved choice takes priority."),
             this));

    // Layers.
    layout->addWidget(sectionTitle(QStringLiteral("Project Layers"), this));
    m_chips = new QWidget(this);
    new FlowLayout(m_chips);
    layout->addWidget(m_chips);
    auto* add = new QHBoxLayout;
    m_layerInput = new QLineEdit(this);
    m_layerInput->setPlaceholderText(QStringLiteral("New layer"));
    m_addLayer = new QPushButton(QStringLiteral("Add"), this);
    add->addWidget(m_layerInput, 1);
    add->addWidget(m_addLayer);
    layout->addLayout(add);
    // Shared by the Add button and the Return key. The text is read before the input is cleared,
    // and a name made only of spaces clears the input but adds nothing.
    const auto addLayer = [this] {
        const QString name = m_layerInput->text().trimmed();
        m_layerInput->clear();
        if (name.isEmpty())
            return;
        // Starts from layers() rather than the stored list, so that adding a first layer to a
        // project without any keeps the default layers that were on display and stores them
        // together with the new one.
        std::vector<std::string> next = layers();
        next.push_back(name.toStdString());
        m_store.updateProjectLayers(next);
    };
    connect(m_addLayer, &QPushButton::clicked, this, addLayer);
    connect(m_layerInput, &QLineEdit::returnPressed, this, addLayer);

    // Collision matrix.
    layout->addWidget(sectionTitle(QStringLiteral("Physics 2D Collision Matrix"), this));
    m_matrixHost = new QWidget(this);
    m_matrix = new QGridLayout(m_matrixHost);
    m_matrix->setContentsMargins(0, 0, 0, 0);
    m_matrix->setHorizontalSpacing(2);
    m_matrix->setVerticalSpacing(2);
    layout->addWidget(m_matrixHost);
    layout->addWidget(
        hint(QStringLiteral("A ticked box lets its two layers collide. The grid is mirrored: both boxes of a pair "
                            "change together."),
             this));

    // The selector narrows the store to the project and the active scene, the only state this
    // panel shows. The callback ignores the values it is given, because refresh reads the store
    // itself, and a hidden panel does no widget work until it is shown.
    m_subscription = ScopedSubscription(subscribeSelector(
        m_store, [](const EditorState& state) { return std::make_tuple(state.project, state.findActiveScene()); },
        [this](const auto&, const auto&) {
            m_dirty = true;
            if (isVisible())
                refresh();
        }));
    refresh();
}

// Adds a row of name, slider and value label, returning the slider and handing back the label
// through value. The range of 0 to 100 is what toSlider and the division by 100 in the handlers
// assume. The caller connects valueChanged itself.
QSlider* ProjectSettingsEditor::addSlider(QGridLayout* grid, int row, const QString& label, QLabel*& value) {
    auto* slider = new QSlider(Qt::Horizontal, this);
    guardWheel(slider);
    slider->setRange(0, 100);
    slider->setAccessibleName(label);
    value = new QLabel(this);
    value->setObjectName(QStringLiteral("sliderValue"));
    value->setMinimumWidth(36);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(new QLabel(label, this), row, 0);
    grid->addWidget(slider, row, 1);
    grid->addWidget(value, row, 2);
    // A drag writes many values; together they are one undo step.
    connect(slider, &QSlider::sliderPressed, this, [this] { m_sliderGesture.emplace(m_store.transaction()); });
    // Destroying the transaction ends the gesture that sliderPressed opened. Arrow keys move the
    // slider without pressing the handle, so those changes are written with no gesture open. The
    // one optional is enough for all sliders as long as one handle is held at a time.
    connect(slider, &QSlider::sliderReleased, this, [this] { m_sliderGesture.reset(); });
    return slider;
}

void ProjectSettingsEditor::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_dirty)
        refresh();
}

// The list as the panel should show it. An absent list and an empty one both fall back to the
// defaults, so removing the last stored layer brings the defaults back into view.
std::vector<std::string> ProjectSettingsEditor::layers() const {
    const auto& stored = m_store.getState().project->settings.layers;
    return stored && !stored->empty() ? *stored : defaultLayers();
}

// Copies the store's state into the controls. The dirty flag is cleared first, so a change that
// arrives while this runs can mark the panel again. Each control is set with its signals blocked,
// since its handler would otherwise write the shown value back.
void ProjectSettingsEditor::refresh() {
    m_dirty = false;
    const EditorState& state = m_store.getState();
    const ProjectSettings& settings = state.project->settings;
    SceneSettings ambient;
    // With no active scene, or a scene without settings, the ambient controls show the defaults of
    // SceneSettings.
    if (const ScenePtr scene = state.findActiveScene())
        ambient = scene->settings.value_or(SceneSettings{});
    const QString color =
        QString::fromStdString(ambient.ambientColor.empty() ? "#000000" : ambient.ambientColor).toUpper();
    m_ambientColor->setText(color);
    // Paints the button in the colour it names. left(7) keeps the # and six digits, dropping any
    // that follow, and the text turns dark on a background whose lightness is above 128 so that it
    // stays readable.
    m_ambientColor->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; }")
                                      .arg(color.left(7), QColor(color.left(7)).lightness() > 128
                                                              ? QStringLiteral("#0f1210")
                                                              : QStringLiteral("#eef3ef")));
    if (!m_ambientIntensity->isSliderDown()) {
        const QSignalBlocker block(m_ambientIntensity);
        m_ambientIntensity->setValue(toSlider(ambient.ambientIntensity));
    }
    m_ambientValue->setText(QString::number(m_ambientIntensity->value() / 100.0, 'f', 2));

    const AudioMixerSettings mixer = settings.audioMixer.value_or(AudioMixerSettings{});
    {
        // The braces end the blocker right after the update, so later clicks on the check box emit
        // their signal again.
        const QSignalBlocker block(m_mute);
        m_mute->setChecked(mixer.muted.value_or(false));
    }
    setSlider(m_master.slider, m_master.value, toSlider(mixer.masterVolume));
    setSlider(m_music.slider, m_music.value, toSlider(mixer.busVolumes.music));
    setSlider(m_sfx.slider, m_sfx.value, toSlider(mixer.busVolumes.sfx));
    setSlider(m_ui.slider, m_ui.value, toSlider(mixer.busVolumes.ui));

    // This must come before the loop below, which indexes m_boxes by position in names. Rebuilding
    // only on a difference also keeps the boxes, and any hover or focus on them, through unrelated
    // changes.
    const std::vector<std::string> names = layers();
    if (names != m_shownLayers)
        rebuildLayers(names);
    const CollisionMatrix matrix = settings.collisionMatrix.value_or(CollisionMatrix{});
    for (std::size_t a = 0; a < names.size(); ++a) {
        for (std::size_t b = 0; b < names.size(); ++b) {
            // A pair collides unless the matrix says otherwise, so a missing row and a missing
            // cell both leave the box ticked. Each box looks up its own row and column order only.
            // An entry of false at Player, Default unticks that box and not the one at Default,
            // Player.
            bool collide = true;
            if (const auto row = matrix.find(names[a]); row != matrix.end()) {
                if (const auto cell = row->second.find(names[b]); cell != row->second.end())
                    collide = cell->second;
            }
            const QSignalBlocker block(m_boxes[a][b]);
            m_boxes[a][b]->setChecked(collide);
        }
    }
}

// Replaces the chips and the whole matrix for a new list of names. The new boxes start unticked,
// so refresh has to set them afterwards.
void ProjectSettingsEditor::rebuildLayers(const std::vector<std::string>& names) {
    // Records the order that m_boxes and the heading lists are about to follow; matrixBox turns a
    // name into an index through it.
    m_shownLayers = names;
    // A rebuild can start from the click of a remove button on one of these chips, so deleting it
    // at once could destroy the sender during its own signal. Hiding takes the old chips out of
    // view, and out of the flow layout's sizes, until the event loop deletes them.
    for (QWidget* chip : m_chips->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        chip->hide();
        chip->deleteLater();
    }
    for (const std::string& name : names) {
        auto* chip = new QFrame(m_chips);
        chip->setObjectName(QStringLiteral("chip"));
        auto* chipLayout = new QHBoxLayout(chip);
        chip->setFixedHeight(22);
        // The chip without a remove button gets the same margin on both sides; the others leave
        // less room on the right because the button fills it.
        chipLayout->setContentsMargins(9, 0, name == "Default" ? 9 : 4, 0);
        chipLayout->setSpacing(2);
        chipLayout->addWidget(new QLabel(QString::fromStdString(name), chip));
        if (name != "Default") {
            auto* remove = new QToolButton(chip);
            remove->setObjectName(QStringLiteral("chipRemove"));
            remove->setText(QStringLiteral("✕"));
            remove->setAutoRaise(true);
            remove->setToolTip(QStringLiteral("Remove %1 layer").arg(QString::fromStdString(name)));
            remove->setAccessibleName(remove->toolTip());
            connect(remove, &QToolButton::clicked, this, [this, name] {
                // Reads the current list at click time instead of reusing the one the chip was
                // built from. Every entry equal to the name is dropped, not only the first.
                std::vector<std::string> next = layers();
                next.erase(std::remove(next.begin(), next.end(), name), next.end());
                m_store.updateProjectLayers(next);
            });
            chipLayout->addWidget(remove);
        }
        m_chips->layout()->addWidget(chip);
    }

    for (const auto& row : m_boxes) {
        for (QCheckBox* box : row)
            box->deleteLater();
    }
    // Drops the pointers now, as the boxes they refer to will be deleted once the event loop runs.
    // The grid loop below reaches the same boxes again, which is fine because Qt deletes an object
    // once however often deleteLater is called.
    m_boxes.clear();
    // Taking an item out of a layout gives up the item but not its widget, so the two are disposed
    // of separately: the widget later, the item here.
    while (QLayoutItem* item = m_matrix->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    m_rowHeadings.clear();
    m_columnHeadings.clear();
    // Row names on the left, one column per layer headed by its initial (the full name in its tooltip), and a
    // plain check box per pair. The grid is symmetric: a pair's two boxes are one setting and tick together.
    const int n = static_cast<int>(names.size());
    const QFontMetrics metrics(m_matrixHost->font());
    int labelWidth = 0;
    for (const std::string& name : names)
        labelWidth = std::max(labelWidth, metrics.horizontalAdvance(QString::fromStdString(name)));
    // The 10 extra pixels are padding, of which the elided text below may use 4. A widest name of
    // 50 gives a width of 60 and 54 for text, so nothing is cut; a widest name of 130 is capped at
    // 110 and shortened to fit 104.
    labelWidth = std::min(labelWidth + 10, kMatrixLabelWidth);
    m_boxes.assign(names.size(), std::vector<QCheckBox*>(names.size(), nullptr));
    for (int b = 0; b < n; ++b) {
        const QString columnName = QString::fromStdString(names[static_cast<std::size_t>(b)]);
        auto* heading = new QLabel(columnName.left(1).toUpper(), m_matrixHost);
        heading->setObjectName(QStringLiteral("matrixColumn"));
        heading->setToolTip(columnName);
        heading->setAlignment(Qt::AlignCenter);
        heading->setFixedSize(kMatrixCell, kMatrixCell);
        // Row 0 and column 0 hold the headings, so layer a and layer b meet at grid cell a + 1, b
        // + 1.
        m_matrix->addWidget(heading, 0, b + 1, Qt::AlignCenter);
        m_columnHeadings.push_back(heading);
    }
    for (int a = 0; a < n; ++a) {
        const QString rowName = QString::fromStdString(names[static_cast<std::size_t>(a)]);
        auto* heading = new QLabel(metrics.elidedText(rowName, Qt::ElideRight, labelWidth - 6), m_matrixHost);
        heading->setToolTip(rowName);
        heading->setFixedWidth(labelWidth);
        heading->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        heading->setObjectName(QStringLiteral("matrixRow"));
        m_matrix->addWidget(heading, a + 1, 0);
        m_rowHeadings.push_back(heading);
        for (int b = 0; b < n; ++b) {
            const QString columnName = QString::fromStdString(names[static_cast<std::size_t>(b)]);
            auto* box = new MatrixCell(m_matrixHost);
            box->setObjectName(QStringLiteral("matrixCell"));
            box->setToolTip(QStringLiteral("%1 ↔ %2").arg(rowName, columnName));
            box->setAccessibleName(box->toolTip());
            box->setFixedSize(kMatrixCell, kMatrixCell);
            box->installEventFilter(this);
            // The indices let eventFilter find the two headings without searching m_boxes.
            box->setProperty("matrixRow", a);
            box->setProperty("matrixColumn", b);
            // The handler keeps the layer names rather than the indices, so it still names the
            // right pair whatever happens to the order of the list. Inside the captures, a and b
            // on the right are the loop indices.
            connect(box, &QCheckBox::toggled, this,
                    [this, a = names[static_cast<std::size_t>(a)], b = names[static_cast<std::size_t>(b)]](bool on) {
                        m_store.updateCollisionPair(a, b, on);
                    });
            m_matrix->addWidget(box, a + 1, b + 1, Qt::AlignCenter);
            m_boxes[static_cast<std::size_t>(a)][static_cast<std::size_t>(b)] = box;
        }
    }
    // The empty column after the last box takes all the spare width and keeps the boxes packed
    // together. The others are set to 0 explicitly because a grid remembers stretch: going from 3
    // layers to 4, column 4 turns from filler into a column of boxes.
    for (int column = 0; column <= n + 1; ++column)
        m_matrix->setColumnStretch(column, column == n + 1 ? 1 : 0);
}

bool ProjectSettingsEditor::eventFilter(QObject* watched, QEvent* event) {
    // Hovering a box lights up its row and column names, so a pair is easy to find in a large matrix.
    if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
        const QVariant row = watched->property("matrixRow");
        const QVariant column = watched->property("matrixColumn");
        if (row.isValid() && column.isValid()) {
            const bool on = event->type() == QEvent::Enter;
            // The bounds are checked because a box waiting for deletion can still receive a Leave
            // event after a rebuild has left fewer headings than its stored index.
            for (QLabel* label : {row.toInt() < static_cast<int>(m_rowHeadings.size())
                                      ? m_rowHeadings[static_cast<std::size_t>(row.toInt())]
                                      : nullptr,
                                  column.toInt() < static_cast<int>(m_columnHeadings.size())
                                      ? m_columnHeadings[static_cast<std::size_t>(column.toInt())]
                                      : nullptr}) {
                if (!label)
                    continue;
                label->setProperty("hot", on);
                // Qt does not re-evaluate style sheet rules when a dynamic property changes, so
                // the label is unpolished and polished to make a rule on hot take effect.
                label->style()->unpolish(label);
                label->style()->polish(label);
            }
        }
    }
    // The event is only observed. The base class returns false, so the box still gets its own
    // Enter and Leave handling.
    return QWidget::eventFilter(watched, event);
}

// Searches the names the grid was last built from, not the store, so an index found here fits
// m_boxes even if the panel has not refreshed since the layers changed.
QCheckBox* ProjectSettingsEditor::matrixBox(const std::string& row, const std::string& column) const {
    const auto a = std::find(m_shownLayers.begin(), m_shownLayers.end(), row);
    const auto b = std::find(m_shownLayers.begin(), m_shownLayers.end(), column);
    if (a == m_shownLayers.end() || b == m_shownLayers.end())
        return nullptr;
    return m_boxes[static_cast<std::size_t>(a - m_shownLayers.begin())]
                  [static_cast<std::size_t>(b - m_shownLayers.begin())];
}

} // namespace zantu::editor
