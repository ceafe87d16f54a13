// The hand-written rows of the collider cards and the Sprite Renderer's collider generator.
#include "editor/inspector/ComponentCard.h"
#include "editor/inspector/PointListEditor.h"
#include "editor/inspector/colliderGeneration.h"
#include "editor/inspector/handWrittenRows.h"

#include "shared/types/components/colliders.h"
#include "shared/types/components/composite_shapes.h"
#include "shared/types/components/sprite.h"
#include "shared/types/components/tilemap.h"
#include "shared/types/project.h"

#include <nlohmann/json.hpp>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QThreadPool>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace zantu::editor {
namespace {

// Looks the card's entity up by id on each call, so the answer follows the store's current scene;
// null without an active scene or when the entity is gone. Use the pointer at once and don't keep
// it across a store change, which may replace the scene it points into.
const EntityData* cardEntity(const ComponentCard& card) {
    const ScenePtr scene = card.store().getState().findActiveScene();
    return scene ? scene->findEntity(card.entityId()) : nullptr;
}

// Builds two number boxes side by side from the same range and step, and hands them back through
// `x` and `y`. The returned widget owns both boxes; connecting their signals is left to the
// caller.
QWidget* xyPair(QWidget* parent, const FieldMeta& meta, QDoubleSpinBox*& x, QDoubleSpinBox*& y) {
    auto* pair = new QWidget(parent);
    auto* layout = new QHBoxLayout(pair);
    layout->setContentsMargins(0, 0, 0, 0);
    x = makeNumberBox(meta, pair);
    y = makeNumberBox(meta, pair);
    x->setPrefix(QStringLiteral("X "));
    y->setPrefix(QStringLiteral("Y "));
    layout->addWidget(x);
    layout->addWidget(y);
    return pair;
}

// ---- Composite shapes ----------------------------------------------------------------------------------

QString shapeTypeTitle(const std::string& type) {
    if (type == "box")
        return QStringLiteral("Box");
    if (type == "circle")
        return QStringLiteral("Circle");
    if (type == "capsule")
        return QStringLiteral("Capsule");
    if (type == "polygon")
        return QStringLiteral("Polygon");
    // An unknown type is shown by its raw name, so its block can still be recognised and removed.
    return QString::fromStdString(type);
}

/// One block per shape of a composite collider. Blocks are rebuilt when the shapes' ids or types change and
/// refreshed in place otherwise.
class CompositeShapesEditor final : public QWidget {
public:
    CompositeShapesEditor(ComponentCard& card, const FieldInfo& field) : QWidget(&card), m_card(card), m_field(field) {
        setObjectName(QStringLiteral("compositeShapes"));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 2, 0, 2);
        layout->setSpacing(6);
        // The blocks get a layout of their own above the Add button, so appending a block never
        // places it below the button.
        m_blocks = new QVBoxLayout;
        m_blocks->setSpacing(6);
        layout->addLayout(m_blocks);
        auto* add = new QPushButton(QStringLiteral("Add shape"), this);
        add->setObjectName(QStringLiteral("addShape"));
        add->setToolTip(QStringLiteral("Add a shape to this composite collider"));
        auto* menu = new QMenu(add);
        // Lambdas without captures convert to plain function pointers, so one table can hold all
        // four constructors. Each is called only when its menu entry is chosen.
        const std::pair<const char*, CompositeColliderShape2D (*)()> kinds[] = {
            {"Box", [] { return createCompositeBoxShape(); }},
            {"Circle", [] { return createCompositeCircleShape(); }},
            {"Capsule", [] { return createCompositeCapsuleShape(); }},
            {"Polygon", [] { return createCompositePolygonShape(); }}};
        for (const auto& [title, make] : kinds) {
            // The pointer is copied into the handler because the local table is gone by the time
            // the menu is used.
            connect(menu->addAction(QString::fromUtf8(title)), &QAction::triggered, this, [this, make = make] {
                Json shapes = current();
                shapes.push_back(toJson(make()));
                m_card.writeField(m_field, shapes);
            });
        }
        add->setMenu(menu);
        layout->addWidget(add, 0, Qt::AlignLeft);
    }

    // Compares one "id:type" key per shape with those the blocks were built from. A changed name,
    // offset or size leaves the keys equal, so the widgets survive and keep their focus; adding,
    // removing, reordering or retyping a shape rebuilds all blocks, which also renews the index
    // each block's handlers captured.
    void refresh() {
        const Json shapes = current();
        std::vector<std::string> keys;
        for (const Json& shape : shapes)
            keys.push_back(shape.value("id", std::string()) + ":" + shape.value("type", std::string()));
        if (keys != m_keys) {
            m_keys = keys;
            for (Block& block : m_shapeBlocks) {
                // Hidden now and deleted later, because a refresh may be running inside a signal
                // of one of these blocks, such as the click on its Remove button.
                block.frame->hide();
                block.frame->deleteLater();
            }
            m_shapeBlocks.clear();
            for (std::size_t i = 0; i < shapes.size(); ++i)
                addBlock(i, shapes[i].value("type", std::string()));
        }
        for (std::size_t i = 0; i < shapes.size() && i < m_shapeBlocks.size(); ++i)
            m_shapeBlocks[i].refresh(shapes[i]);
    }

private:
    struct Block {
        QFrame* frame = nullptr;
        std::function<void(const Json&)> refresh;
    };

    // Reads the field from the card's component each time, so handlers start from the latest
    // shapes. Anything but an array becomes an empty array, which lets callers iterate and append
    // without a check.
    Json current() const {
        Json shapes = m_field.get(m_card.component().get());
        return shapes.is_array() ? shapes : Json::array();
    }

    // Changes one key of one shape by copying the whole array, editing the copy and writing the
    // field back; the shape's other keys and the other shapes stay as they are. An index past the
    // end or an entry that is not an object is ignored.
    void writeShapeKey(std::size_t index, const char* key, Json value) {
        Json shapes = current();
        if (index >= shapes.size() || !shapes[index].is_object())
            return;
        shapes[index][key] = std::move(value);
        m_card.writeField(m_field, shapes);
    }

    // Creates the widgets of one shape and the function that later fills them. The type decides
    // which rows exist, so it has to be part of the keys that refresh compares. Values are not set
    // here: refresh does that right after building.
    void addBlock(std::size_t index, const std::string& type) {
        auto* frame = new QFrame(this);
        frame->setObjectName(QStringLiteral("shapeBlock"));
        frame->setFrameShape(QFrame::StyledPanel);
        auto* form = new QFormLayout(frame);
        form->setContentsMargins(6, 4, 6, 6);
        form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);

        auto* header = new QHBoxLayout;
        auto* enabled = new QCheckBox(frame);
        enabled->setToolTip(QStringLiteral("Enable shape"));
        auto* name = new QLineEdit(frame);
        name->setPlaceholderText(QStringLiteral("Shape name"));
        auto* kind = new QLabel(shapeTypeTitle(type), frame);
        kind->setObjectName(QStringLiteral("badge"));
        auto* remove = new QToolButton(frame);
        remove->setText(QStringLiteral("✕"));
        remove->setAutoRaise(true);
        remove->setToolTip(QStringLiteral("Remove shape"));
        header->addWidget(enabled);
        header->addWidget(name, 1);
        header->addWidget(kind);
        header->addWidget(remove);
        form->addRow(header);
        // `toggled` also fires when code changes the check, which is why the refresh function
        // below blocks it.
        connect(enabled, &QCheckBox::toggled, this, [this, index](bool on) { writeShapeKey(index, "enabled", on); });
        connect(name, &QLineEdit::editingFinished, this, [this, index, name] {
            const Json shapes = current();
            // editingFinished can come on Enter and again when the field loses focus; comparing
            // with the stored name keeps the second one from writing the field again.
            if (index < shapes.size() && shapes[index].value("name", std::string()) != name->text().toStdString())
                writeShapeKey(index, "name", name->text().toStdString());
        });
        connect(remove, &QToolButton::clicked, this, [this, index] {
            Json shapes = current();
            if (index < shapes.size()) {
                // Later shapes move down by one place, so their old indices no longer fit; the
                // changed keys make the next refresh build new blocks.
                shapes.erase(index);
                m_card.writeField(m_field, shapes);
            }
        });

        QDoubleSpinBox* offsetX = nullptr;
        QDoubleSpinBox* offsetY = nullptr;
        form->addRow(QStringLiteral("Offset"), xyPair(frame, {.step = 1}, offsetX, offsetY));
        // Must be created after xyPair has filled in the two pointers, since the lambda copies
        // them. Both coordinates are sent on either change because the offset is stored as one
        // object.
        const auto sendOffset = [this, index, offsetX, offsetY] {
            writeShapeKey(index, "offset", {{"x", offsetX->value()}, {"y", offsetY->value()}});
        };
        connect(offsetX, &QDoubleSpinBox::valueChanged, this, sendOffset);
        connect(offsetY, &QDoubleSpinBox::valueChanged, this, sendOffset);
        auto* rotation = makeNumberBox({.step = 0.5}, frame);
        form->addRow(QStringLiteral("Rotation"), rotation);
        // This handler writes a plain number, where offset and size are replaced as whole objects.
        connect(rotation, &QDoubleSpinBox::valueChanged, this,
                [this, index](double value) { writeShapeKey(index, "rotation", value); });

        // These stay null for types that lack the control, and the refresh function tests them. A
        // type that matches no branch below gets just the common rows.
        QDoubleSpinBox* radius = nullptr;
        QDoubleSpinBox* sizeX = nullptr;
        QDoubleSpinBox* sizeY = nullptr;
        QComboBox* direction = nullptr;
        PointListEditor* points = nullptr;
        if (type == "circle") {
            radius = makeNumberBox({.min = 1, .step = 1}, frame);
            form->addRow(QStringLiteral("Radius"), radius);
            connect(radius, &QDoubleSpinBox::valueChanged, this,
                    [this, index](double value) { writeShapeKey(index, "radius", value); });
        } else if (type == "box" || type == "capsule") {
            // The lower limit of 1 in each direction keeps the user from entering a box or capsule
            // of zero or negative size.
            form->addRow(QStringLiteral("Size"), xyPair(frame, {.min = 1, .step = 1}, sizeX, sizeY));
            const auto sendSize = [this, index, sizeX, sizeY] {
                writeShapeKey(index, "size", {{"x", sizeX->value()}, {"y", sizeY->value()}});
            };
            connect(sizeX, &QDoubleSpinBox::valueChanged, this, sendSize);
            connect(sizeY, &QDoubleSpinBox::valueChanged, this, sendSize);
            if (type == "capsule") {
                direction = new QComboBox(frame);
                compactList(direction);
                direction->addItem(QStringLiteral("Vertical"), QStringLiteral("vertical"));
                direction->addItem(QStringLiteral("Horizontal"), QStringLiteral("horizontal"));
                form->addRow(QStringLiteral("Direction"), direction);
                // `activated` fires for the user's choice and not for setCurrentIndex. The item's
                // data is stored, not its visible text, so the label can change without touching
                // saved projects.
                connect(direction, &QComboBox::activated, this, [this, index, direction](int) {
                    writeShapeKey(index, "direction", direction->currentData().toString().toStdString());
                });
            }
        } else if (type == "polygon") {
            // The first argument asks for a closed outline, the same flag addPointListRow derives
            // for a PolygonCollider2D.
            points = new PointListEditor(
                true, [this, index](std::vector<Vector2> next) { writeShapeKey(index, "points", pointsToJson(next)); },
                frame);
            form->addRow(points);
        }

        Block block;
        block.frame = frame;
        // Copies the widget pointers, so it may be called only while the frame lives; refresh
        // keeps to this by clearing m_shapeBlocks as it discards the frames. Absent keys show a
        // fallback: offset 0, 0, radius 32, size 64 by 64.
        block.refresh = [=](const Json& shape) {
            {
                const QSignalBlocker blockEnabled(enabled);
                enabled->setChecked(shape.value("enabled", true));
            }
            // Text being typed is left alone; otherwise a refresh caused by another change would
            // overwrite a half-entered name.
            if (!name->hasFocus())
                name->setText(QString::fromStdString(shape.value("name", std::string())));
            const Json offset = shape.value("offset", Json::object());
            setNumberBox(offsetX, offset.value("x", 0.0));
            setNumberBox(offsetY, offset.value("y", 0.0));
            setNumberBox(rotation, shape.value("rotation", 0.0));
            if (radius)
                setNumberBox(radius, shape.value("radius", 32.0));
            if (sizeX) {
                const Json size = shape.value("size", Json::object());
                setNumberBox(sizeX, size.value("x", 64.0));
                setNumberBox(sizeY, size.value("y", 64.0));
            }
            if (direction) {
                const QSignalBlocker blockDirection(direction);
                // Index 1 is Horizontal, the second item added above; an absent or unknown
                // direction shows as Vertical.
                direction->setCurrentIndex(shape.value("direction", std::string()) == "horizontal" ? 1 : 0);
            }
            if (points)
                points->setPoints(pointsFromJson(shape.value("points", Json::array())));
        };
        m_blocks->addWidget(frame);
        m_shapeBlocks.push_back(std::move(block));
    }

    ComponentCard& m_card;
    // Held by reference, so the field description must outlive this editor.
    const FieldInfo& m_field;
    QVBoxLayout* m_blocks = nullptr;
    // The "id:type" keys the present blocks were built from, in shape order.
    std::vector<std::string> m_keys;
    std::vector<Block> m_shapeBlocks;
};

// ---- Tilemap collision layers --------------------------------------------------------------------------

class TilemapLayersEditor final : public QWidget {
public:
    // Edits a list of layer ids in which an empty list has its own meaning: the collision flags of
    // the layers decide. The button stands for that empty list, and ticking a layer replaces it
    // with an explicit choice.
    TilemapLayersEditor(ComponentCard& card, const FieldInfo& field) : QWidget(&card), m_card(card), m_field(field) {
        setObjectName(QStringLiteral("tilemapCollisionLayers"));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 2, 0, 2);
        layout->setSpacing(3);
        m_warning = new QLabel(QStringLiteral("Add a Tilemap component to generate collision geometry."), this);
        m_warning->setObjectName(QStringLiteral("warning"));
        m_warning->setWordWrap(true);
        m_title = new QLabel(QStringLiteral("Collision layers"), this);
        m_title->setObjectName(QStringLiteral("sectionLabel"));
        m_useFlags = new QPushButton(QStringLiteral("Use layer collision flags"), this);
        m_useFlags->setCheckable(true);
        m_useFlags->setToolTip(QStringLiteral("Collide with every enabled layer whose collision flag is set"));
        connect(m_useFlags, &QPushButton::clicked, this, [this] {
            m_card.writeField(m_field, Json::array());
            refresh(); // a click on the active button leaves it active
        });
        m_checks = new QVBoxLayout;
        m_checks->setSpacing(1);
        layout->addWidget(m_warning);
        layout->addWidget(m_title);
        layout->addWidget(m_useFlags, 0, Qt::AlignLeft);
        layout->addLayout(m_checks);
    }

    // Works in three steps: show or hide the controls by whether the entity has a Tilemap,
    // recreate the checks if the layers changed, then set each check from the stored ids. Without
    // a Tilemap the checks disappear, but the stored ids are not touched.
    void refresh() {
        const EntityData* entity = cardEntity(m_card);
        const auto* tilemap = entity ? entity->component<TilemapComponent>() : nullptr;
        m_warning->setVisible(!tilemap);
        m_title->setVisible(tilemap);
        m_useFlags->setVisible(tilemap);
        // Reaches beyond this editor to another row of the same card, which is hidden along with
        // the layer controls.
        m_card.setFieldRowVisible("mergeAdjacent", tilemap);
        std::vector<std::pair<std::string, std::string>> layers;
        if (tilemap) {
            for (const TilemapLayer& layer : tilemap->layers)
                layers.emplace_back(layer.id, layer.name);
        }
        // Names are compared too, so renaming a layer gives its check the new text.
        if (layers != m_layers) {
            m_layers = layers;
            for (QCheckBox* check : m_layerChecks) {
                check->hide();
                check->deleteLater();
            }
            m_layerChecks.clear();
            for (const auto& [id, name] : layers) {
                auto* check = new QCheckBox(QString::fromStdString(name), this);
                // The id is copied because `layers` is local to this call. Handlers go by id and
                // not by position, so they don't depend on the order of the layers.
                connect(check, &QCheckBox::toggled, this, [this, id = id](bool on) { toggle(id, on); });
                m_checks->addWidget(check);
                m_layerChecks.push_back(check);
            }
        }
        const Json ids = m_field.get(m_card.component().get());
        const QSignalBlocker block(m_useFlags);
        // An id list of ["a"] leaves the button off and ticks layer a; an empty list turns the
        // button on and leaves all layers unticked.
        m_useFlags->setChecked(!ids.is_array() || ids.empty());
        for (std::size_t i = 0; i < m_layerChecks.size(); ++i) {
            // Without the blocker, setting a check here would run toggle and write the field
            // during a refresh.
            const QSignalBlocker blockCheck(m_layerChecks[i]);
            const bool listed =
                ids.is_array() && std::find(ids.begin(), ids.end(), Json(m_layers[i].first)) != ids.end();
            m_layerChecks[i]->setChecked(listed);
        }
    }

private:
    // Adds or removes one id and keeps the rest, including ids that belong to no present layer.
    // The search beforehand prevents duplicates. Unticking the last id leaves an empty list, which
    // switches back to the layer collision flags.
    void toggle(const std::string& id, bool on) {
        Json ids = m_field.get(m_card.component().get());
        if (!ids.is_array())
            ids = Json::array();
        const auto found = std::find(ids.begin(), ids.end(), Json(id));
        if (on && found == ids.end())
            ids.push_back(id);
        else if (!on && found != ids.end())
            ids.erase(found);
        m_card.writeField(m_field, ids);
    }

    ComponentCard& m_card;
    const FieldInfo& m_field;
    QLabel* m_warning = nullptr;
    QLabel* m_title = nullptr;
    QPushButton* m_useFlags = nullptr;
    QVBoxLayout* m_checks = nullptr;
    // Id and name of each layer the checks were built for; entry i belongs to m_layerChecks[i].
    std::vector<std::pair<std::string, std::string>> m_layers;
    std::vector<QCheckBox*> m_layerChecks;
};

// ---- Collider generator --------------------------------------------------------------------------------

struct GeneratorOutcome {
    // Null means the generation failed, whether or not `error` has a text.
    std::shared_ptr<Component> collider;
    std::string error;
};

// Turns each exception into an outcome, because this also runs on a pool thread, where an escaping
// exception would end the program. It touches neither widgets nor the store and works only from
// its arguments.
GeneratorOutcome runGenerator(GeneratedColliderKind kind, const SpriteRendererComponent& sprite, const AssetPtr& asset,
                              const std::vector<AssetPtr>& assets) {
    try {
        // Only the alpha polygon needs the picture's pixels. Without an asset it passes null
        // pixels like the other kinds and leaves the result to generateSpriteCollider.
        if (kind == GeneratedColliderKind::PolygonAlpha && asset) {
            const SpritePixels pixels = spriteTexturePixels(*asset, assets);
            return {generateSpriteCollider(kind, sprite, &pixels), {}};
        }
        return {generateSpriteCollider(kind, sprite, nullptr), {}};
    } catch (const std::exception& error) {
        return {nullptr, error.what()};
    } catch (...) {
        // Nothing is known about such an exception, so the text stays empty and finishGeneration
        // supplies a general message.
        return {nullptr, {}};
    }
}

// Adds the collider to the entity and reports the result in the console. The entity is looked up
// again by id because it may have been deleted while a background run was going on; a finished
// collider is then dropped and reported as a failure.
void finishGeneration(EditorStore& store, const std::string& entityId, const GeneratorOutcome& outcome) {
    const ScenePtr scene = store.getState().findActiveScene();
    const EntityData* entity = scene ? scene->findEntity(entityId) : nullptr;
    if (!outcome.collider || !entity) {
        store.addConsole(ConsoleLevel::Error,
                         outcome.error.empty() ? std::string("Collider generation failed") : outcome.error, "Collider");
        return;
    }
    // Copied before the update, which may replace the entity this pointer refers to.
    const std::string entityName = entity->name;
    const auto* base = asCollider2D(outcome.collider.get());
    store.updateComponent(entityId, outcome.collider);
    store.addConsole(ConsoleLevel::Info,
                     (base ? base->name : std::string("Collider")) + " generated from " + entityName, "Collider");
}

} // namespace

void addPointListRow(ComponentCard& card, const FieldInfo& field) {
    // A polygon's last point joins its first; point lists of other component types are edited as
    // an open line.
    const bool closed = card.component()->type() == "PolygonCollider2D";
    auto* editor = new PointListEditor(
        closed, [&card, &field](std::vector<Vector2> points) { card.writeField(field, pointsToJson(points)); }, &card);
    // Edits go from the editor to the field through the callback above, and this function brings
    // the stored points back on each refresh. Both hold references to the card and the field, so
    // the field must live as long as the card's rows.
    card.addCustomRow(&field, QString(), editor, [&card, &field, editor] {
        editor->setPoints(pointsFromJson(field.get(card.component().get())));
    });
}

void addCompositeShapesRow(ComponentCard& card, const FieldInfo& field) {
    auto* editor = new CompositeShapesEditor(card, field);
    card.addCustomRow(&field, QString(), editor, [editor] { editor->refresh(); });
}

// What this row shows depends on the entity's Tilemap as well as on its own field, so a change to
// another component can alter it.
void addTilemapLayersRow(ComponentCard& card, const FieldInfo& field) {
    auto* editor = new TilemapLayersEditor(card, field);
    card.addCustomRow(
        &field, QString(), editor, [editor] { editor->refresh(); }, true);
}

void addPhysicsMaterialRow(ComponentCard& card, const FieldInfo& field) {
    addIdListRow(card, field, QStringLiteral("Physics material of this collider"), QStringLiteral("Default"),
                 QStringLiteral("material"), [](const ProjectData& project) {
                     IdChoices entries;
                     for (const AssetPtr& asset : project.assets) {
                         if (asset->type != AssetType::PhysicsMaterial)
                             continue;
                         // Prefers the material's own name and falls back to the asset's when
                         // there is no material data or its name is empty. The choice stores the
                         // asset id, so renaming either one does not break the link.
                         const std::string& name = asset->physicsMaterial && !asset->physicsMaterial->name.empty()
                                                       ? asset->physicsMaterial->name
                                                       : asset->name;
                         entries.emplace_back(QString::fromStdString(name), QString::fromStdString(asset->id));
                     }
                     return entries;
                 });
}

void addEditColliderRow(ComponentCard& card) {
    auto* button = new QPushButton(QStringLiteral("Edit Collider"), &card);
    button->setObjectName(QStringLiteral("editCollider"));
    button->setToolTip(QStringLiteral("Edit this collider's shape with handles in the scene view"));
    QObject::connect(button, &QPushButton::clicked, &card, [&card] {
        // The collider is chosen before the tool is switched, so the tool already has its target
        // when it becomes active.
        card.store().setActiveCollider(card.component()->id);
        card.store().setTransformTool(TransformTool::Collider);
    });
    auto* row = new QWidget(&card);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 0);
    layout->addWidget(button);
    layout->addStretch(1);
    // The row belongs to no field and shows no stored value, hence the null field and the empty
    // refresh.
    card.addCustomRow(nullptr, QString(), row, [] {});
}

void addColliderGeneratorRow(ComponentCard& card) {
    auto* row = new QWidget(&card);
    row->setObjectName(QStringLiteral("colliderGenerator"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* kind = new QComboBox(row);
    compactList(kind);
    kind->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    kind->setObjectName(QStringLiteral("colliderKind"));
    // Each item carries its enum value as data, which the click handler casts back, so the items
    // can be reordered without changing what they generate.
    kind->addItem(QStringLiteral("Box"), static_cast<int>(GeneratedColliderKind::Box));
    kind->addItem(QStringLiteral("Circle"), static_cast<int>(GeneratedColliderKind::Circle));
    kind->addItem(QStringLiteral("Capsule"), static_cast<int>(GeneratedColliderKind::Capsule));
    kind->addItem(QStringLiteral("Polygon (alpha)"), static_cast<int>(GeneratedColliderKind::PolygonAlpha));
    kind->setToolTip(QStringLiteral("Collider shape to generate from this sprite"));
    auto* generate = new QPushButton(QStringLiteral("Generate"), row);
    generate->setObjectName(QStringLiteral("generateCollider"));
    generate->setToolTip(QStringLiteral("Add a collider fitted to this sprite"));
    layout->addWidget(kind, 1);
    layout->addWidget(generate);
    // Reads sprite, asset and project at the click. Quick kinds finish within this handler; an
    // alpha polygon with an asset goes to a pool thread and returns through a queued call to the
    // UI thread.
    QObject::connect(generate, &QPushButton::clicked, &card, [&card, kind, generate] {
        const auto* sprite = componentAs<SpriteRendererComponent>(card.component().get());
        if (!sprite)
            return;
        const auto which = static_cast<GeneratedColliderKind>(kind->currentData().toInt());
        const ProjectPtr project = card.store().getState().project;
        AssetPtr asset;
        // `asset` stays null when the sprite has no asset id or the project no longer contains
        // that asset; the direct path below handles both cases.
        if (sprite->assetId) {
            for (const AssetPtr& candidate : project->assets) {
                if (candidate->id == *sprite->assetId)
                    asset = candidate;
            }
        }
        EditorStore& store = card.store();
        const std::string entityId = card.entityId();
        if (which != GeneratedColliderKind::PolygonAlpha || !asset) {
            finishGeneration(store, entityId, runGenerator(which, *sprite, asset, project->assets));
            return;
        }
        // Decoding and tracing a large picture takes a moment: off the UI thread, the button says so.
        generate->setEnabled(false);
        generate->setText(QStringLiteral("Generating…"));
        // Becomes null when the button is destroyed, which tells the queued call that the card
        // went away during the work.
        QPointer<QPushButton> guard(generate);
        // Shared ownership keeps the component alive for the worker even if the card moves on to
        // another; `project` and `asset` are captured the same way.
        auto snapshot = std::static_pointer_cast<const SpriteRendererComponent>(card.component());
        QThreadPool::globalInstance()->start([guard, snapshot, asset, project, which, &store, entityId] {
            GeneratorOutcome outcome = runGenerator(which, *snapshot, asset, project->assets);
            // Posted to the application object, which lives on the UI thread and outlasts the
            // card. Widgets and store are used only in this queued call.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [guard, outcome = std::move(outcome), &store, entityId] {
                    if (!guard)
                        return; // the card is gone, and with it possibly the store
                    // Restored before the store update, which may rebuild the cards and delete
                    // this button; it is done for failed runs as well.
                    guard->setEnabled(true);
                    guard->setText(QStringLiteral("Generate"));
                    finishGeneration(store, entityId, outcome);
                },
                Qt::QueuedConnection);
        });
    });
    card.addCustomRow(nullptr, QStringLiteral("Collider"), row, [] {});
}

} // namespace zantu::editor
