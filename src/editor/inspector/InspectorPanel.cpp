#include "editor/inspector/InspectorPanel.h"

#include "editor/inspector/ProjectSettingsEditor.h"

#include "shared/types/project.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace zantu::editor {

int inspectorOrder(std::string_view type) {
    static constexpr std::array<std::string_view, 26> kOrder{"Transform",
                                                             "SpriteRenderer",
                                                             "TextRenderer",
                                                             "Camera2D",
                                                             "Rigidbody2D",
                                                             "BoxCollider2D",
                                                             "CircleCollider2D",
                                                             "CapsuleCollider2D",
                                                             "PolygonCollider2D",
                                                             "EdgeCollider2D",
                                                             "CompositeCollider2D",
                                                             "TilemapCollider2D",
                                                             "Script",
                                                             "Animator",
                                                             "AudioSource",
                                                             "Tilemap",
                                                             "ParticleEmitter",
                                                             "ParallaxLayer",
                                                             "Light2D",
                                                             "UICanvas",
                                                             "Anchor",
                                                             "UIButton",
                                                             "UIPanel",
                                                             "UIHoverAnimation",
                                                             "DialogueBox",
                                                             ""};
    const auto found = std::find(kOrder.begin(), kOrder.end() - 1, type);
    return static_cast<int>(found - kOrder.begin());
}

InspectorPanel::InspectorPanel(EditorStore& store, QWidget* parent) : QScrollArea(parent), m_store(store) {
    setObjectName(QStringLiteral("inspectorPanel"));
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pages = new QStackedWidget(this);

    auto* notice = new QWidget(m_pages);
    auto* noticeLayout = new QVBoxLayout(notice);
    m_noticeTitle = new QLabel(notice);
    m_noticeTitle->setObjectName(QStringLiteral("panelTitle"));
    m_noticeText = new QLabel(notice);
    m_noticeText->setWordWrap(true);
    noticeLayout->addWidget(m_noticeTitle);
    noticeLayout->addWidget(m_noticeText);
    m_projectSettings = new ProjectSettingsEditor(store, notice); // shown with nothing selected
    noticeLayout->addWidget(m_projectSettings);
    noticeLayout->addStretch(1);

    auto* editor = new QWidget(m_pages);
    auto* editorLayout = new QVBoxLayout(editor);
    auto* summary = new QHBoxLayout;
    m_enabled = new QCheckBox(editor);
    m_enabled->setToolTip(QStringLiteral("Enable entity"));
    m_name = new QLineEdit(editor);
    m_name->setObjectName(QStringLiteral("entityName"));
    summary->addWidget(m_enabled);
    summary->addWidget(m_name, 1);
    auto* details = new QFormLayout;
    m_id = new QLabel(editor);
    m_layer = new QComboBox(editor);
    details->addRow(QStringLiteral("ID"), m_id);
    details->addRow(QStringLiteral("Layer"), m_layer);
    m_cardLayout = new QVBoxLayout;
    m_cardLayout->setSpacing(6);
    auto* note = new QLabel(QStringLiteral("Inspector changes apply to the scene view immediately."), editor);
    note->setWordWrap(true);
    note->setObjectName(QStringLiteral("hint"));
    editorLayout->addLayout(summary);
    editorLayout->addLayout(details);
    editorLayout->addLayout(m_cardLayout);
    editorLayout->addWidget(note);
    editorLayout->addStretch(1);

    m_pages->addWidget(notice);
    m_pages->addWidget(editor);
    setWidget(m_pages);

    connect(m_enabled, &QCheckBox::toggled, this, [this](bool on) {
        if (m_entity)
            m_store.updateEntity(m_entity->id, {.enabled = on});
    });
    // Every keystroke writes the name; the undo history merges them per pause.
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (m_entity)
            m_store.updateEntity(m_entity->id, {.name = text.toStdString()});
    });
    connect(m_layer, &QComboBox::textActivated, this, [this](const QString& layer) {
        if (m_entity)
            m_store.updateEntity(m_entity->id, {.layer = layer.toStdString()});
    });

    follow();
    const auto shown = [](const EditorState& s) {
        EntityPtr entity;
        if (s.selectedIds && s.selectedIds->size() == 1) {
            try {
                const ScenePtr scene = s.activeScene();
                if (const auto index = scene->indexOf(s.selectedIds->front()))
                    entity = scene->entities[*index];
            } catch (const std::exception&) {
            }
        }
        return std::make_tuple(s.selectedIds, entity);
    };
    m_subscription =
        ScopedSubscription(subscribeSelector(m_store, shown, [this](const auto&, const auto&) { follow(); }));
}

void InspectorPanel::follow() {
    const EditorState& state = m_store.getState();
    const std::size_t count = state.selectedIds ? state.selectedIds->size() : 0;
    EntityPtr entity;
    if (count == 1) {
        try {
            const ScenePtr scene = state.activeScene();
            if (const auto index = scene->indexOf(state.selectedIds->front()))
                entity = scene->entities[*index];
        } catch (const std::exception&) {
        }
    }
    if (!entity) {
        m_entity.reset();
        m_pages->setCurrentIndex(0);
        m_projectSettings->setVisible(count == 0);
        if (count > 1) {
            m_noticeTitle->setText(QStringLiteral("%1 objects selected").arg(count));
            m_noticeText->setText(QStringLiteral("Multi-edit is planned for the polish phase."));
        } else {
            m_noticeTitle->setText(QStringLiteral("Nothing selected"));
            m_noticeText->setText(QStringLiteral("Select an object to edit its components."));
        }
        return;
    }
    m_pages->setCurrentIndex(1);
    showEntity(entity);
}

void InspectorPanel::showEntity(const EntityPtr& entity) {
    const bool other = !m_entity || m_entity->id != entity->id;
    m_entity = entity;
    {
        const QSignalBlocker blockEnabled(m_enabled);
        m_enabled->setChecked(entity->enabled);
    }
    if (other || !m_name->hasFocus())
        m_name->setText(QString::fromStdString(entity->name));
    m_id->setText(
        QString::fromStdString(entity->id.size() > 8 ? entity->id.substr(entity->id.size() - 8) : entity->id));
    {
        const QSignalBlocker blockLayer(m_layer);
        m_layer->clear();
        const auto& layers = m_store.getState().project->settings.layers;
        if (layers && !layers->empty()) {
            for (const std::string& layer : *layers)
                m_layer->addItem(QString::fromStdString(layer));
        } else {
            m_layer->addItem(QStringLiteral("Default"));
        }
        m_layer->setCurrentText(QString::fromStdString(entity->layer.value_or("Default")));
    }

    // Cards follow the components in the fixed order; a card is kept while its component (type and id) stays.
    std::vector<ComponentPtr> components(entity->components.begin(), entity->components.end());
    std::stable_sort(components.begin(), components.end(), [](const ComponentPtr& a, const ComponentPtr& b) {
        return inspectorOrder(a->type()) < inspectorOrder(b->type());
    });
    std::vector<std::string> keys;
    for (const ComponentPtr& component : components)
        keys.push_back(std::string(component->type()) + ":" + component->id);
    if (other || keys != m_cardKeys) {
        rebuildCards(*entity);
        return;
    }
    for (std::size_t i = 0; i < components.size(); ++i) {
        if (m_cards[i]->component() != components[i])
            m_cards[i]->show(components[i]);
    }
}

void InspectorPanel::rebuildCards(const EntityData& entity) {
    for (ComponentCard* card : m_cards)
        card->deleteLater();
    m_cards.clear();
    m_cardKeys.clear();
    std::vector<ComponentPtr> components(entity.components.begin(), entity.components.end());
    std::stable_sort(components.begin(), components.end(), [](const ComponentPtr& a, const ComponentPtr& b) {
        return inspectorOrder(a->type()) < inspectorOrder(b->type());
    });
    for (const ComponentPtr& component : components) {
        auto* card = new ComponentCard(m_store, entity.id, component, m_pages->widget(1));
        m_cardLayout->addWidget(card);
        m_cards.push_back(card);
        m_cardKeys.push_back(std::string(component->type()) + ":" + component->id);
    }
}

std::vector<ComponentCard*> InspectorPanel::cards() const {
    return m_cards;
}

QString InspectorPanel::notice() const {
    return m_pages->currentIndex() == 0 ? m_noticeTitle->text() : QString();
}

} // namespace zantu::editor
