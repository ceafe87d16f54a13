/*
 * Builds the tilemap editing tab and keeps it in step with the store. Controls write to the store,
 * the subscription calls refresh, and refresh finds the selected entity's tilemap and updates
 * layer rows, autotile fields and palette from it. The shown component, entity id and asset list
 * are remembered, so a refresh redoes just what changed, and the edit handlers work on that
 * remembered component. An event filter on the application turns a few plain keys into tool and
 * tile changes while the focus is inside the panel.
 */
#include "editor/tilemap/TilemapPanel.h"

#include "editor/theme/theme.h"
#include "editor/tilemap/TilePalette.h"
#include "editor/tilemap/TilemapLayerRows.h"
#include "engine/tilemap/tilemapLayers.h"
#include "shared/utils/json.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QBoxLayout>
#include <QSpinBox>
#include <QStackedLayout>
#include <QTextEdit>
#include <QToolButton>

#include <algorithm>
#include <map>
#include <optional>

namespace zantu::editor {

namespace {

constexpr int kMaxTileIndex = 1 << 24;

// What a tool button needs: the tool it selects, its caption, the icon name for theme::icon and
// the tooltip.
struct ToolInfo {
    TilemapTool tool;
    const char* text;
    const char* icon;
    const char* tip;
};

// The order here is the order of the buttons. The button array is indexed by the enum value
// instead, so a new tool needs a value that fits that array.
constexpr std::array<ToolInfo, 3> kTools{{
    {TilemapTool::Paint, " Paint", "tool-paint", "Paint the picked tile (P)"},
    {TilemapTool::Erase, " Erase", "tool-erase", "Erase cells (E)"},
    {TilemapTool::Rectangle, " Fill", "tool-fill", "Fill a rectangle with the picked tile (F)"},
}};

QLabel* heading(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("sectionHeading"));
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

// Makes the number field shared by the base tile and the sixteen rule tiles. The range starts at
// 0, so a negative tile cannot be entered, and setValue clamps whatever lies outside it.
QSpinBox* tileField(QWidget* parent) {
    auto* field = new QSpinBox(parent);
    field->setRange(0, kMaxTileIndex);
    // A value is written when typing ends or an arrow steps it: one undo step per edit, not per keystroke.
    field->setKeyboardTracking(false);
    return field;
}

/// The tooltip of a neighbour mask: "Mask " and the mask as four binary digits (west, south, east, north).
QString maskTip(int mask) {
    // Pads to four digits: mask 5 gives "Mask 0101".
    return QStringLiteral("Mask ") + QStringLiteral("%1").arg(mask, 4, 2, QLatin1Char('0'));
}

/// Live panels per store: a tab shown again makes its new panel before the old one is deleted, and only the
/// last one to go ends tile editing.
std::map<const EditorStore*, int>& livePanels() {
    static std::map<const EditorStore*, int> panels;
    return panels;
}

bool isTextInput(const QWidget* widget) {
    // These widgets use letters and brackets themselves, for typing or, in a combo box, for
    // jumping to an entry. A spin box has to be tested as well, because it holds the focus on
    // behalf of its inner line edit.
    return qobject_cast<const QLineEdit*>(widget) != nullptr || qobject_cast<const QTextEdit*>(widget) != nullptr ||
           qobject_cast<const QPlainTextEdit*>(widget) != nullptr ||
           qobject_cast<const QAbstractSpinBox*>(widget) != nullptr ||
           qobject_cast<const QComboBox*>(widget) != nullptr;
}

} // namespace

TilemapPanel::TilemapPanel(EditorStore& store, QWidget* parent) : QWidget(parent), m_store(store) {
    setObjectName(QStringLiteral("tilemapPanel"));
    // A click on an empty part of the panel gives it the focus, which eventFilter requires before
    // it takes a key.
    setFocusPolicy(Qt::ClickFocus);
    // Page 0 is the hint and page 1 the editor. refresh switches by these numbers, so the order of
    // the two addWidget calls matters.
    m_pages = new QStackedLayout(this);

    auto* empty = new QWidget(this);
    auto* emptyLayout = new QVBoxLayout(empty);
    emptyLayout->addStretch();
    auto* emptyTitle = new QLabel(QStringLiteral("Select a Tilemap"), empty);
    emptyTitle->setObjectName(QStringLiteral("emptyTitle"));
    QFont titleFont = emptyTitle->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.15);
    emptyTitle->setFont(titleFont);
    emptyTitle->setAlignment(Qt::AlignHCenter);
    auto* emptyText = new QLabel(QStringLiteral("Add a Tilemap component in the Inspector to paint tiles."), empty);
    emptyText->setObjectName(QStringLiteral("emptyText"));
    emptyText->setAlignment(Qt::AlignHCenter);
    emptyText->setStyleSheet(QStringLiteral("color: %1;").arg(theme::colors::kTextDim.name()));
    emptyLayout->addWidget(emptyTitle);
    emptyLayout->addWidget(emptyText);
    emptyLayout->addStretch();
    m_pages->addWidget(empty);

    auto* content = new QWidget(this);
    auto* columns = new QHBoxLayout(content);
    columns->setContentsMargins(8, 6, 8, 6);
    columns->setSpacing(12);
    // The tools column keeps its own width and the other two share the rest 3 to 4: of 700 spare
    // pixels the palette gets 300 and the layers 400, as long as their minimum sizes allow it.
    columns->addWidget(makeToolsColumn(), 0);
    columns->addWidget(makePaletteColumn(), 3);
    columns->addWidget(makeLayersColumn(), 4);
    m_pages->addWidget(content);

    ++livePanels()[&m_store];
    // This comes before the subscription, so the change does not call refresh on a panel that is
    // still being set up.
    m_store.setTilemapEditing(true);
    m_subscription = ScopedSubscription(m_store.subscribe([this](const EditorState&, const EditorState&) { refresh(); }));
    // Installed after the window's shortcut filter, so it sees keys first: the tool letters win over the
    // window's single-letter shortcuts while this panel has focus.
    qApp->installEventFilter(this);
    // Shows the present state at once; otherwise the page would stay unfilled until the store next
    // reports a change.
    refresh();
}

TilemapPanel::~TilemapPanel() {
    // Unsubscribing comes first, because setTilemapEditing below changes the store and must not
    // call refresh on a panel that is being destroyed.
    m_subscription.reset();
    // With an old and a new panel on the same store the count is 2. Deleting the old one leaves 1
    // and editing stays on; deleting the last one reaches 0, removes the entry and turns editing
    // off.
    if (--livePanels()[&m_store] == 0) {
        livePanels().erase(&m_store);
        m_store.setTilemapEditing(false);
    }
}

// Builds the left column: title, tool buttons, note, autotile row and mask grid. The last two are
// kept as members because refreshAutotile hides them when they do not apply.
QWidget* TilemapPanel::makeToolsColumn() {
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* column = new QWidget(scroll);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 4, 0);
    layout->setSpacing(6);

    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(heading(QStringLiteral("Tilemap"), column));
    m_entityName = new QLabel(column);
    m_entityName->setObjectName(QStringLiteral("tilemapEntityName"));
    m_entityName->setStyleSheet(QStringLiteral("color: %1;").arg(theme::colors::kTextDim.name()));
    titleRow->addWidget(m_entityName, 1);
    layout->addLayout(titleRow);

    auto* toolRow = new QHBoxLayout;
    toolRow->setSpacing(4);
    for (const ToolInfo& info : kTools) {
        auto* button = new QToolButton(column);
        button->setText(QString::fromUtf8(info.text));
        button->setIcon(theme::icon(QString::fromUtf8(info.icon)));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setToolTip(QString::fromUtf8(info.tip));
        button->setCheckable(true);
        const std::string_view name = tilemapToolName(info.tool);
        button->setObjectName(QStringLiteral("tool-") + QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
        connect(button, &QToolButton::clicked, this, [this, tool = info.tool] { m_store.setTilemapTool(tool); });
        // Stored under the enum value, which is how refresh finds the button to check.
        m_tools[static_cast<int>(info.tool)] = button;
        toolRow->addWidget(button);
    }
    toolRow->addStretch();
    layout->addLayout(toolRow);

    auto* note = new QLabel(QStringLiteral("Paint directly in Scene View. Collision layers are highlighted amber."),
                            column);
    note->setObjectName(QStringLiteral("tilemapNote"));
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color: %1;").arg(theme::colors::kTextDim.name()));
    layout->addWidget(note);

    m_autotileRow = new QWidget(column);
    auto* autotileLayout = new QHBoxLayout(m_autotileRow);
    autotileLayout->setContentsMargins(0, 0, 0, 0);
    m_autotile = new QCheckBox(QStringLiteral(" Autotile 4-neighbor"), m_autotileRow);
    m_autotile->setObjectName(QStringLiteral("autotile"));
    m_autotile->setToolTip(QStringLiteral("Choose each painted tile by which of its four neighbours are filled"));
    // clicked reports the user's action but not setChecked, so refreshAutotile can update the box
    // without a write.
    connect(m_autotile, &QCheckBox::clicked, this, [this](bool on) {
        const TilemapComponent* map = tilemap();
        const TilemapLayer* layer = map ? activeTilemapLayer(*map) : nullptr;
        if (!layer)
            return;
        // The rules are copied, changed and sent back whole. A list that does not hold exactly 16
        // tiles is replaced by a fresh one made from the base tile, so that switching autotile on
        // finds a tile for each mask.
        TilemapAutotile rules = layer->autotile.ruleTiles.size() == 16 ? layer->autotile
                                                                        : createAutotileRules(layer->autotile.baseTile);
        rules.enabled = on;
        writeAutotile(rules);
    });
    auto* baseLabel = new QLabel(QStringLiteral("Base "), m_autotileRow);
    m_base = tileField(m_autotileRow);
    m_base->setObjectName(QStringLiteral("autotileBase"));
    m_base->setAccessibleName(QStringLiteral("Base tile"));
    m_base->setToolTip(QStringLiteral("Resets the 16 rule tiles to Base, Base + 1, ..., Base + 15"));
    baseLabel->setBuddy(m_base);
    // A new base replaces the whole rule list, including tiles set by hand for single masks; just
    // the enabled flag is carried over.
    connect(m_base, &QSpinBox::valueChanged, this, [this](int base) {
        const TilemapComponent* map = tilemap();
        const TilemapLayer* layer = map ? activeTilemapLayer(*map) : nullptr;
        if (layer)
            writeAutotile(createAutotileRules(base, layer->autotile.enabled));
    });
    autotileLayout->addWidget(m_autotile);
    autotileLayout->addStretch();
    autotileLayout->addWidget(baseLabel);
    autotileLayout->addWidget(m_base);
    layout->addWidget(m_autotileRow);

    m_masks = new QWidget(column);
    auto* masksLayout = new QVBoxLayout(m_masks);
    masksLayout->setContentsMargins(0, 0, 0, 0);
    masksLayout->addWidget(heading(QStringLiteral("Neighbor masks N/E/S/W"), m_masks));
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(3);
    // Four masks per row, each with a label and a field side by side. Mask 13 is labelled D and
    // lands in row 3, with its label in column 2 and its field in column 3.
    for (int mask = 0; mask < 16; ++mask) {
        auto* label = new QLabel(QString::number(mask, 16).toUpper(), m_masks);
        label->setToolTip(maskTip(mask));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QSpinBox* field = tileField(m_masks);
        field->setObjectName(QStringLiteral("ruleTile%1").arg(mask));
        field->setToolTip(maskTip(mask));
        field->setAccessibleName(maskTip(mask));
        label->setBuddy(field);
        connect(field, &QSpinBox::valueChanged, this, [this, mask](int tile) {
            const TilemapComponent* map = tilemap();
            const TilemapLayer* layer = map ? activeTilemapLayer(*map) : nullptr;
            if (!layer)
                return;
            TilemapAutotile rules = layer->autotile;
            // The list must have 16 entries before it is indexed by mask; a shorter or longer one
            // is rebuilt from the base tile, keeping the enabled flag.
            if (rules.ruleTiles.size() != 16)
                rules = createAutotileRules(rules.baseTile, rules.enabled);
            rules.ruleTiles[static_cast<std::size_t>(mask)] = std::max(0, tile);
            writeAutotile(rules);
        });
        m_rules[static_cast<std::size_t>(mask)] = field;
        grid->addWidget(label, mask / 4, (mask % 4) * 2);
        grid->addWidget(field, mask / 4, (mask % 4) * 2 + 1);
    }
    masksLayout->addLayout(grid);
    layout->addWidget(m_masks);
    layout->addStretch();
    scroll->setWidget(column);
    scroll->setMinimumWidth(300);
    return scroll;
}

QWidget* TilemapPanel::makePaletteColumn() {
    auto* column = new QWidget(this);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto* top = new QHBoxLayout;
    top->addWidget(heading(QStringLiteral("Tile Palette"), column));
    m_paletteCaption = new QLabel(column);
    m_paletteCaption->setObjectName(QStringLiteral("paletteCaption"));
    m_paletteCaption->setStyleSheet(QStringLiteral("color: %1;").arg(theme::colors::kTextDim.name()));
    top->addWidget(m_paletteCaption, 1, Qt::AlignRight);
    layout->addLayout(top);
    m_palette = new TilePaletteView(column);
    // The press does not touch the palette's highlight directly. It goes to the store, and refresh
    // passes the stored tile on to the model, so keys and presses take the same path.
    connect(m_palette, &QListView::pressed, this, [this](const QModelIndex& index) {
        if (index.isValid())
            m_store.setSelectedTile(index.row());
    });
    layout->addWidget(m_palette, 1);
    return column;
}

QWidget* TilemapPanel::makeLayersColumn() {
    auto* column = new QWidget(this);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto* top = new QHBoxLayout;
    top->addWidget(heading(QStringLiteral("Layers"), column));
    top->addStretch();
    m_addLayer = new QToolButton(column);
    m_addLayer->setObjectName(QStringLiteral("addLayer"));
    m_addLayer->setText(QStringLiteral(" Add"));
    m_addLayer->setIcon(theme::icon(QStringLiteral("add")));
    m_addLayer->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_addLayer->setToolTip(QStringLiteral("Add an empty layer and paint on it"));
    connect(m_addLayer, &QToolButton::clicked, this, [this] {
        // The id is empty while no tilemap is shown, and then there is nothing to add a layer to.
        if (!m_entityId.empty())
            m_store.addTilemapLayer(m_entityId);
    });
    top->addWidget(m_addLayer);
    layout->addLayout(top);
    auto* scroll = new QScrollArea(column);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* list = new QWidget(scroll);
    m_layerList = new QVBoxLayout(list);
    m_layerList->setContentsMargins(0, 0, 0, 0);
    m_layerList->setSpacing(3);
    // This stretch stays the last item and keeps the rows at the top; refreshLayers inserts new
    // rows just before it.
    m_layerList->addStretch();
    scroll->setWidget(list);
    layout->addWidget(scroll, 1);
    return column;
}

const TilemapComponent* TilemapPanel::tilemap() const {
    // m_shown shares ownership, so the component stays alive here even after the store has
    // replaced it. The result is null while the hint page is up, and it holds only until refresh
    // assigns m_shown again.
    return m_shown.get();
}

// Brings the panel in line with the store's state. It runs on each store notification, also during
// a painting stroke, so the costly parts are skipped unless the map or the assets changed.
void TilemapPanel::refresh() {
    const EditorState& state = m_store.getState();
    const EntityData* entity = nullptr;
    std::shared_ptr<const TilemapComponent> map;
    // With nothing or several entities selected, map stays null and the hint page is shown.
    if (state.selectedIds && state.selectedIds->size() == 1) {
        try {
            entity = state.activeScene()->findEntity(state.selectedIds->front());
        } catch (const std::exception&) {
            entity = nullptr; // no active scene: nothing to paint on
        }
        if (entity) {
            for (const ComponentPtr& component : entity->components) {
                if (componentAs<TilemapComponent>(component.get()) != nullptr) {
                    // The first tilemap component wins. The cast keeps shared ownership, so
                    // m_shown can hold the component after this state is gone.
                    map = std::static_pointer_cast<const TilemapComponent>(component);
                    break;
                }
            }
        }
    }
    // The buttons are updated before the early return below, so they are right even while the hint
    // page is shown.
    for (const ToolInfo& info : kTools)
        m_tools[static_cast<int>(info.tool)]->setChecked(state.tilemapTool == info.tool);
    if (!map) {
        // Clearing the id makes runKey and the add button do nothing, and dropping m_shown does
        // the same for the autotile handlers. The next entity then differs from the empty id, so
        // its rows are built anew.
        m_entityId.clear();
        m_shown.reset();
        m_pages->setCurrentIndex(0);
        return;
    }
    m_pages->setCurrentIndex(1);
    // The map and assets are compared by identity, not by content, so an edit is noticed when the
    // store holds a new object. Assets count too, because the rows list the project's images as
    // tilesets.
    const bool sameMap = map == m_shown && entity->id == m_entityId && state.project->assets == m_shownAssets;
    // Each row writes to the entity id it was built with, while refreshLayers compares layer ids
    // alone. Rows of another entity must go here, or equal layer ids would leave them writing to
    // the wrong one.
    if (entity->id != m_entityId) {
        for (TilemapLayerRow* row : m_layerRows)
            delete row;
        m_layerRows.clear();
    }
    // Set before refreshLayers, which passes this id to the rows it creates.
    m_entityId = entity->id;
    m_entityName->setText(QString::fromStdString(entity->name));
    if (!sameMap) {
        m_shown = map;
        refreshLayers(*map);
        const TilemapLayer* layer = activeTilemapLayer(*map);
        refreshAutotile(layer);
        // Painting changes the map on every move; the tiles on offer change only with the tileset.
        std::string key = tileSourceKey(*map, layer);
        if (key != m_sourceKey || state.project->assets != m_shownAssets) {
            m_sourceKey = std::move(key);
            m_shownAssets = state.project->assets;
            TileSource source = tileSourceFor(*state.project, *map, layer);
            // The caption reads the source before it is moved into the model below.
            m_paletteCaption->setText(source.hasPicture() ? QStringLiteral("%1 tiles").arg(source.count())
                                                          : QStringLiteral("No tileset: numbered tiles"));
            m_palette->paletteModel()->setSource(std::move(source));
        }
    }
    // This stands outside the block above because the picked tile can change while the map does
    // not, and after it so that the rows of a new tileset are in place. Revealing only on a change
    // leaves the user's scrolling alone during painting.
    if (m_palette->paletteModel()->selectedTile() != state.selectedTile) {
        m_palette->paletteModel()->setSelectedTile(state.selectedTile);
        m_palette->revealTile(state.selectedTile);
    }
}

void TilemapPanel::refreshLayers(const TilemapComponent& map) {
    // Rows are reused while the layer ids match in number and order, so a half-typed name or a
    // running opacity drag survives the refresh. Adding, removing or reordering a layer rebuilds
    // the list.
    const bool sameRows = m_layerRows.size() == map.layers.size() &&
                          std::equal(m_layerRows.begin(), m_layerRows.end(), map.layers.begin(),
                                     [](const TilemapLayerRow* row, const TilemapLayer& layer) {
                                         return row->layerId() == layer.id;
                                     });
    if (!sameRows) {
        for (TilemapLayerRow* row : m_layerRows)
            delete row;
        m_layerRows.clear();
        for (const TilemapLayer& layer : map.layers) {
            auto* row = new TilemapLayerRow(m_store, m_entityId, layer.id);
            // count() - 1 is the position of the closing stretch, so rows line up above it in
            // layer order. The layout also gives the row its parent.
            m_layerList->insertWidget(m_layerList->count() - 1, row);
            m_layerRows.push_back(row);
        }
    }
    const ProjectData& project = *m_store.getState().project;
    // Here m_layerRows and the layers have the same length and order, so one index serves both.
    for (std::size_t i = 0; i < map.layers.size(); ++i)
        m_layerRows[i]->setLayer(map.layers[i], map.layers[i].id == map.activeLayerId, project);
}

// Shows the active layer's autotile rules. Without a layer the whole row is hidden, and the mask
// grid appears only while autotile is enabled.
void TilemapPanel::refreshAutotile(const TilemapLayer* layer) {
    m_autotileRow->setVisible(layer != nullptr);
    const bool enabled = layer != nullptr && layer->autotile.enabled;
    m_masks->setVisible(enabled);
    if (!layer)
        return;
    const QSignalBlocker blockCheck(m_autotile);
    m_autotile->setChecked(enabled);
    // Without the blocker setValue would run the base handler, which writes new rules and so
    // discards tiles set by hand.
    const QSignalBlocker blockBase(m_base);
    m_base->setValue(std::max(0, layer->autotile.baseTile));
    for (int mask = 0; mask < 16; ++mask) {
        QSpinBox* field = m_rules[static_cast<std::size_t>(mask)];
        const QSignalBlocker block(field);
        const auto& rules = layer->autotile.ruleTiles;
        // If the list is not complete, the fields show what the base implies, without storing it:
        // base 20 and mask 3 show 23.
        field->setValue(rules.size() == 16 ? std::max(0, rules[static_cast<std::size_t>(mask)])
                                           : layer->autotile.baseTile + mask);
    }
}

// Sends the full rule set of the active layer as a partial update with the single key "autotile",
// so the layer's other values are not part of the write. A failure is reported in the console and
// does not leave the Qt handler that called this.
void TilemapPanel::writeAutotile(const TilemapAutotile& rules) {
    const TilemapComponent* map = tilemap();
    const TilemapLayer* layer = map ? activeTilemapLayer(*map) : nullptr;
    if (!layer)
        return;
    Json partial = Json::object();
    partial["autotile"] = toJson(rules);
    try {
        m_store.updateTilemapLayer(m_entityId, layer->id, partial);
    } catch (const std::exception& error) {
        m_store.addConsole(ConsoleLevel::Error, error.what(), "Tilemap");
    }
}

void TilemapPanel::stepTile(int delta) {
    const int count = m_palette->paletteModel()->rowCount();
    // With no tiles the upper bound below would be -1, under the lower bound 0, which std::clamp
    // does not allow.
    if (count <= 0)
        return;
    // Stops at the ends and does not wrap: with 10 tiles, a step forward from 9 stays at 9. A
    // stored index past the end is pulled back as well: 40 and a step back give 9.
    const int next = std::clamp(m_store.getState().selectedTile + delta, 0, count - 1);
    m_store.setSelectedTile(next);
}

// Tells whether the panel takes this key and, if perform is set, carries it out. The dry run lets
// eventFilter claim a key before the real press arrives, and sharing the code keeps both answers
// equal. Shift is not excluded, so Shift+P counts as P.
bool TilemapPanel::runKey(int key, Qt::KeyboardModifiers modifiers, bool perform) {
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    std::optional<TilemapTool> tool;
    int step = 0;
    switch (key) {
    case Qt::Key_P:
        tool = TilemapTool::Paint;
        break;
    case Qt::Key_E:
        tool = TilemapTool::Erase;
        break;
    case Qt::Key_F:
        tool = TilemapTool::Rectangle;
        break;
    case Qt::Key_BracketLeft:
        step = -1;
        break;
    case Qt::Key_BracketRight:
        step = 1;
        break;
    default:
        return false;
    }
    // With no tilemap shown the keys are left to the rest of the window.
    if (m_entityId.empty())
        return false;
    if (perform) {
        if (tool)
            m_store.setTilemapTool(*tool);
        else
            stepTile(step);
    }
    return true;
}

bool TilemapPanel::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // Qt sends ShortcutOverride before it looks for a matching shortcut, and KeyPress when the key
    // is delivered to a widget. Other events pass through untouched.
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride)
        return QWidget::eventFilter(watched, event);
    // Only the key's first stop (the focus widget) decides, and only inside this panel outside text fields.
    QWidget* focus = QApplication::focusWidget();
    // A filter on the application sees the events of its widgets, and an unhandled key is offered
    // to the parents in turn. Accepting just the focus widget keeps one press from being run
    // twice.
    if (watched != focus || focus == nullptr || (focus != this && !isAncestorOf(focus)) || isTextInput(focus))
        return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // An override is merely tested; the tool or tile changes on the key press alone, so one stroke
    // acts once.
    if (!runKey(key->key(), key->modifiers(), type == QEvent::KeyPress))
        return QWidget::eventFilter(watched, event);
    // For an override, accepting is what tells Qt not to treat the key as a shortcut.
    event->accept();
    // A taken shortcut override turns into a key press, which is where the key runs.
    return true;
}

} // namespace zantu::editor
