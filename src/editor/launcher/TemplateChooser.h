#pragma once

#include "editor/theme/ModalOverlay.h"
#include "shared/types/project.h"

#include <functional>
#include <string>
#include <vector>

class QLabel;
class QPushButton;

namespace zantu::editor {

/// The "Choose a template" dialog: one card per project template (the platformer chosen first), Create and
/// Cancel. Creating runs off the UI thread ("Creating…", both buttons disabled and the dialog kept open); a
/// failure shows its message in the footer and changes nothing; a success hands the project on and closes.
class TemplateChooser : public theme::ModalOverlay {
public:
    /// Makes the project of a template id; throws with the user-facing text on failure. Runs on a worker thread.
    using Creator = std::function<ProjectPtr(const std::string& templateId)>;
    /// Receives the created project on the UI thread.
    using Created = std::function<void(ProjectPtr project)>;

    TemplateChooser(QWidget* window, Creator creator, Created created);
    ~TemplateChooser() override;

    /// Opens the dialog with the platformer chosen and the footer reset.
    void start();
    /// Chooses a template by id.
    void select(const std::string& templateId);
    /// Creates the chosen template's project (what Create does).
    void create();

    /// State, for tests.
    const std::string& selectedTemplate() const { return m_selected; }
    bool isBusy() const { return m_busy; }
    QString footerText() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void setBusy(bool busy);
    void finish(ProjectPtr project, const std::string& error);

    Creator m_creator;
    Created m_created;
    std::string m_selected = "platformer";
    bool m_busy = false;
    std::vector<std::pair<std::string, QPushButton*>> m_cards;
    QLabel* m_footer = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_create = nullptr;
    std::shared_ptr<bool> m_alive;
};

} // namespace zantu::editor
