/*
 * Builds two modal dialogs in code, one asking for a folder name and one editing a physics
 * material. The folder dialog keeps its text local and hands it to a callback once, on confirm.
 * The material dialog has no working copy: edits go to the store at once, and changes of the
 * project come back through a subscription that refills the fields. That makes a loop, which the
 * refill breaks by blocking the fields' signals. Both open themselves at the end of their
 * constructors and schedule their own deletion when closed.
 */
#include "editor/assets/AssetDialogs.h"

#include "engine/assets/assetCommands.h"
#include "shared/utils/json.h"

#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

namespace zantu::editor {
namespace {

QLabel* label(const QString& text, const char* objectName, QWidget* parent) {
    auto* widget = new QLabel(text, parent);
    widget->setObjectName(QString::fromLatin1(objectName));
    return widget;
}

// With keyboard tracking off, a typed number is reported when Enter is pressed or the field loses
// focus, not at each digit. Typing 0.25 therefore causes one store update instead of several with
// half-typed values.
QDoubleSpinBox* numberBox(QWidget* parent, double minimum, double maximum, double step, int decimals) {
    auto* box = new QDoubleSpinBox(parent);
    box->setRange(minimum, maximum);
    box->setSingleStep(step);
    box->setDecimals(decimals);
    box->setKeyboardTracking(false);
    return box;
}

// The overlay must be created with new and must not be deleted by its creator as well. deleteLater
// leaves the object alive until control is back in the event loop, so code still running inside
// the close can finish.
void closeAndDelete(theme::ModalOverlay* overlay) {
    overlay->onClosed([overlay] { overlay->deleteLater(); });
}

} // namespace

FolderDialog::FolderDialog(QWidget* window, Kind kind, const QString& name,
                           std::function<void(const QString&)> confirmed)
    : ModalOverlay(window, 460), m_confirmed(std::move(confirmed)) {
    setObjectName(QStringLiteral("folderDialog"));
    const bool create = kind == Kind::Create;
    QVBoxLayout* layout = cardLayout();
    layout->addWidget(label(create ? QStringLiteral("Create Folder") : QStringLiteral("Rename Folder"), "dialogTitle",
                            card()));
    layout->addWidget(label(QStringLiteral("Folder name"), "fieldLabel", card()));
    m_name = new QLineEdit(name, card());
    m_name->setAccessibleName(QStringLiteral("Folder name"));
    layout->addWidget(m_name);
    auto* note = label(QStringLiteral("Stored virtually inside this Zantu project; source files are not moved."),
                       "dialogFooter", card());
    note->setWordWrap(true);
    layout->addWidget(note);
    auto* footer = new QHBoxLayout;
    footer->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), card());
    cancel->setObjectName(QStringLiteral("secondaryButton"));
    m_confirm = new QPushButton(create ? QStringLiteral("Create") : QStringLiteral("Rename"), card());
    m_confirm->setObjectName(QStringLiteral("primaryButton"));
    footer->addWidget(cancel);
    footer->addWidget(m_confirm);
    layout->addLayout(footer);
    // Called once by hand because textChanged has not fired for the initial name; a dialog opened
    // with an empty name thus starts with its confirm button disabled.
    const auto refresh = [this] { m_confirm->setEnabled(!m_name->text().trimmed().isEmpty()); };
    refresh();
    connect(m_name, &QLineEdit::textChanged, this, refresh);
    connect(m_name, &QLineEdit::returnPressed, this, [this] { confirm(); });
    connect(cancel, &QPushButton::clicked, this, [this] { close(); });
    connect(m_confirm, &QPushButton::clicked, this, [this] { confirm(); });
    closeAndDelete(this);
    open();
    m_name->setFocus(Qt::OtherFocusReason);
    // Selecting the whole text lets the first keystroke replace the offered name.
    m_name->selectAll();
}

// Enter in the name field arrives here without passing the button, so its disabled state doesn't
// stop a blank name and the check is repeated. The callback gets the trimmed text, "Props" for "
// Props ", and runs before the dialog closes.
void FolderDialog::confirm() {
    const QString name = m_name->text().trimmed();
    if (name.isEmpty()) {
        return;
    }
    if (m_confirmed) {
        m_confirmed(name);
    }
    close();
}

PhysicsMaterialDialog::PhysicsMaterialDialog(QWidget* window, EditorStore& store, std::string assetId)
    : ModalOverlay(window, 440), m_store(store), m_assetId(std::move(assetId)) {
    setObjectName(QStringLiteral("physicsMaterialDialog"));
    QVBoxLayout* layout = cardLayout();
    layout->addWidget(label(QStringLiteral("Physics Material 2D"), "dialogTitle", card()));
    auto* form = new QFormLayout;
    form->setHorizontalSpacing(14);
    m_name = new QLineEdit(card());
    m_friction = numberBox(card(), 0, 1, 0.05, 2);
    m_bounciness = numberBox(card(), 0, 1, 0.05, 2);
    // Four decimals are needed for the lower limit: at two, 0.0001 would round to 0.
    m_density = numberBox(card(), 0.0001, 1e6, 0.1, 4);
    form->addRow(QStringLiteral("Name"), m_name);
    form->addRow(QStringLiteral("Friction"), m_friction);
    form->addRow(QStringLiteral("Bounciness"), m_bounciness);
    form->addRow(QStringLiteral("Density"), m_density);
    layout->addLayout(form);
    auto* footer = new QHBoxLayout;
    footer->addStretch(1);
    auto* done = new QPushButton(QStringLiteral("Done"), card());
    done->setObjectName(QStringLiteral("primaryButton"));
    footer->addWidget(done);
    layout->addLayout(footer);
    // Fills the fields before any signal is connected, so the initial values are not written back
    // to the store.
    refresh();
    // textEdited reports typing but not setText, so each keystroke updates the store while a
    // refill of the field does not.
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_store.updatePhysicsMaterial(m_assetId, Json{{"name", text.toStdString()}});
    });
    connect(m_friction, &QDoubleSpinBox::valueChanged, this, [this](double v) { write("friction", v); });
    connect(m_bounciness, &QDoubleSpinBox::valueChanged, this, [this](double v) { write("bounciness", v); });
    connect(m_density, &QDoubleSpinBox::valueChanged, this, [this](double v) { write("density", v); });
    connect(done, &QPushButton::clicked, this, [this] { close(); });
    // Selecting the project makes refresh run for changes made elsewhere too, such as an undo.
    m_subscription = ScopedSubscription(subscribeSelector(
        m_store, [](const EditorState& s) { return s.project; }, [this](const auto&, const auto&) { refresh(); }));
    closeAndDelete(this);
    open();
}

void PhysicsMaterialDialog::write(const char* key, double value) {
    m_store.updatePhysicsMaterial(m_assetId, Json{{key, value}});
}

void PhysicsMaterialDialog::refresh() {
    // The asset is looked up by id on each call, since a pointer kept from an earlier project
    // state could be stale. When it is missing, the zero timer delays the close until the
    // constructor or store notification calling this has returned; by then the deletion on close
    // is registered too.
    const AssetData* asset = findAsset(*m_store.getState().project, m_assetId);
    if (asset == nullptr || !asset->physicsMaterial) {
        // The material was removed (or its creation undone): nothing is left to edit.
        QTimer::singleShot(0, this, [this] { close(); });
        return;
    }
    const PhysicsMaterial2D& material = *asset->physicsMaterial;
    // setValue emits valueChanged, which would call write in the middle of a refresh. A stored
    // friction of 0.333 would be shown as 0.33 and that rounded number written back. The blockers
    // last until the function returns.
    const QSignalBlocker blockName(m_name);
    const QSignalBlocker blockFriction(m_friction);
    const QSignalBlocker blockBounciness(m_bounciness);
    const QSignalBlocker blockDensity(m_density);
    // While the user is typing, the field keeps its own text, because setText would move the
    // cursor to the end after each stored keystroke.
    if (!m_name->hasFocus()) {
        m_name->setText(QString::fromStdString(material.name));
    }
    m_friction->setValue(material.friction);
    m_bounciness->setValue(material.bounciness);
    m_density->setValue(material.density);
}

} // namespace zantu::editor
