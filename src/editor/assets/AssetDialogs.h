#pragma once

#include "editor/store/EditorStore.h"
#include "editor/store/StoreSelectors.h"
#include "editor/theme/ModalOverlay.h"

#include <functional>
#include <string>

class QDoubleSpinBox;
class QLineEdit;
class QPushButton;

namespace zantu::editor {

/// "Create Folder" or "Rename Folder": a "Folder name" field (its text selected, Enter confirms, Escape
/// cancels), the note that folders are virtual, "Cancel" and "Create" or "Rename" (disabled while the name is
/// blank). Deletes itself once closed.
class FolderDialog final : public theme::ModalOverlay {
public:
    enum class Kind { Create, Rename };
    /// `confirmed` gets the name when the user confirms.
    FolderDialog(QWidget* window, Kind kind, const QString& name, std::function<void(const QString&)> confirmed);

    QLineEdit* nameField() const { return m_name; }
    QPushButton* confirmButton() const { return m_confirm; }
    void confirm();

private:
    QLineEdit* m_name;
    QPushButton* m_confirm;
    std::function<void(const QString&)> m_confirmed;
};

/// "Physics Material 2D": the material's "Name", "Friction" and "Bounciness" (0..1, step 0.05) and "Density"
/// (from 0.0001, step 0.1). Every change goes straight to the store, which clamps it; "Done" closes it. It
/// follows undo while open and deletes itself once closed.
class PhysicsMaterialDialog final : public theme::ModalOverlay {
public:
    PhysicsMaterialDialog(QWidget* window, EditorStore& store, std::string assetId);

    QLineEdit* nameField() const { return m_name; }
    QDoubleSpinBox* frictionField() const { return m_friction; }
    QDoubleSpinBox* bouncinessField() const { return m_bounciness; }
    QDoubleSpinBox* densityField() const { return m_density; }

private:
    void refresh();
    void write(const char* key, double value);

    EditorStore& m_store;
    std::string m_assetId;
    ScopedSubscription m_subscription;
    QLineEdit* m_name;
    QDoubleSpinBox* m_friction;
    QDoubleSpinBox* m_bounciness;
    QDoubleSpinBox* m_density;
};

} // namespace zantu::editor
