/*
 * Builds the modal dialog that creates a script and keeps its parts in step with the typed name
 * and the chosen template. Edits to the name and choices in the tree both end in refresh(), which
 * derives the file name, the name clash, the preview and the button state afresh from the two
 * inputs. create() trusts that button state as its gate, marks the dialog busy and hands name,
 * template and folder to the script store. The store answers through a callback, which closes the
 * dialog on success or reopens it for another try.
 */
#include "editor/scriptworkspace/CreateScriptDialog.h"

#include "scripts/compiler/scriptNaming.h"
#include "scripts/compiler/scriptTemplates.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cctype>

namespace zantu::editor {
namespace {

// The length is passed along because a string_view need not end in a null character.
QString text(std::string_view value) {
    return QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size()));
}

// Compares without regard to case and against assets of every type, not just scripts, so
// "player.ts" is taken when "Player.ts" exists. Without a project no name is taken.
bool nameTaken(const ProjectPtr& project, const std::string& fileName) {
    const auto lower = [](std::string value) {
        std::transform(value.begin(), value.end(), value.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return value;
    };
    const std::string wanted = lower(fileName);
    return project && std::any_of(project->assets.begin(), project->assets.end(),
                                  [&](const AssetPtr& asset) { return lower(asset->name) == wanted; });
}

} // namespace

CreateScriptDialog::CreateScriptDialog(EditorStore& store, ScriptEditorStore& scripts,
                                       std::optional<std::string> folderId, QWidget* parent)
    : QDialog(parent), m_store(store), m_scripts(scripts), m_folderId(std::move(folderId)) {
    setWindowTitle(QStringLiteral("Create TypeScript Script"));
    setObjectName(QStringLiteral("createScriptDialog"));
    resize(860, 560);
    auto* layout = new QVBoxLayout(this);

    auto* title = new QLabel(QStringLiteral("Create TypeScript Script"), this);
    title->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 600;"));
    layout->addWidget(title);

    auto* body = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("Name"), this));
    m_name = new QLineEdit(QStringLiteral("NewScript"), this);
    m_name->setAccessibleName(QStringLiteral("Name"));
    left->addWidget(m_name);
    m_fileLine = new QLabel(this);
    left->addWidget(m_fileLine);
    left->addSpacing(6);
    left->addWidget(new QLabel(QStringLiteral("Template"), this));
    m_templateName = new QLabel(this);
    m_templateName->setWordWrap(true);
    left->addWidget(m_templateName);
    m_templates = new QTreeWidget(this);
    m_templates->setAccessibleName(QStringLiteral("Script templates"));
    m_templates->setHeaderHidden(true);
    m_templates->setColumnCount(1);
    m_templates->setRootIsDecorated(false);
    // The outer loop fixes the order of the headings, the inner one keeps the templates in their
    // own order below each. A template whose category is not in the category list gets no row.
    for (std::string_view category : scripts::scriptTemplateCategories()) {
        auto* group = new QTreeWidgetItem(m_templates, {text(category).toUpper()});
        // Enabled but not selectable: a heading keeps its normal look but can't be picked as a
        // template.
        group->setFlags(Qt::ItemIsEnabled);
        group->setForeground(0, QColor(0x8a, 0x96, 0x8e));
        for (const scripts::ScriptTemplate& entry : scripts::scriptTemplates()) {
            if (entry.category != category) {
                continue;
            }
            auto* item = new QTreeWidgetItem(group, {text(entry.name)});
            // The id stored here is the link between row and template; the selection handler and
            // refresh() both read it. Headings carry none.
            item->setData(0, Qt::UserRole, text(entry.id));
            item->setToolTip(0, text(entry.description));
        }
    }
    m_templates->expandAll();
    left->addWidget(m_templates, 1);
    body->addLayout(left, 2);

    auto* right = new QVBoxLayout;
    m_previewTitle = new QLabel(this);
    m_previewTitle->setStyleSheet(QStringLiteral("font-weight: 600;"));
    right->addWidget(m_previewTitle);
    m_previewFile = new QLabel(this);
    m_previewFile->setStyleSheet(QStringLiteral("color: #8a968e;"));
    right->addWidget(m_previewFile);
    m_preview = new QPlainTextEdit(this);
    m_preview->setReadOnly(true);
    m_preview->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_preview->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_preview->setStyleSheet(QStringLiteral("background: #101411; color: #d7ddd8;"));
    right->addWidget(m_preview, 1);
    body->addLayout(right, 3);
    layout->addLayout(body, 1);

    auto* footer = new QHBoxLayout;
    footer->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_create = new QPushButton(QStringLiteral("Create Script"), this);
    // Enter in the name field can reach create() both through returnPressed and through this
    // default button. The enabled check in create() drops the second call while the first is still
    // running.
    m_create->setDefault(true);
    footer->addWidget(cancel);
    footer->addWidget(m_create);
    layout->addLayout(footer);

    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_create, &QPushButton::clicked, this, [this] { create(); });
    // textEdited reports the user's typing but not setText(), so a default name filled in by
    // chooseTemplate() doesn't count as typed.
    connect(m_name, &QLineEdit::textEdited, this, [this] {
        m_nameTyped = true;
        refresh();
    });
    connect(m_name, &QLineEdit::returnPressed, this, [this] { create(); });
    connect(m_templates, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        // A heading can become the current item too; it has no id, so the earlier template stays
        // chosen.
        if (item != nullptr && item->data(0, Qt::UserRole).isValid()) {
            chooseTemplate(item->data(0, Qt::UserRole).toString().toStdString());
        }
    });
    // Has to come after the widgets are built, since refresh() writes to nearly all of them.
    refresh();
    m_name->setFocus();
    m_name->selectAll();
}

void CreateScriptDialog::chooseTemplate(const std::string& templateId) {
    const scripts::ScriptTemplate& chosen = scripts::scriptTemplate(templateId);
    m_templateId = std::string(chosen.id);
    // The template's default name replaces the field's text until the user has typed a name; from
    // then on changing the template leaves the name alone.
    if (!m_nameTyped) {
        m_name->setText(text(chosen.defaultName));
    }
    refresh();
}

// Safe to call repeatedly: it changes neither the name nor the chosen template, and works out the
// rest again from m_name, m_templateId, m_busy and the current project.
void CreateScriptDialog::refresh() {
    const scripts::ScriptTemplate& chosen = scripts::scriptTemplate(m_templateId);
    const std::string fileName = scripts::scriptFileName(m_name->text().toStdString());
    const bool taken = nameTaken(m_store.getState().project, fileName);
    m_fileLine->setText(taken ? QStringLiteral("%1 already exists.").arg(QString::fromStdString(fileName))
                              : QStringLiteral("Creates scripts/%1").arg(QString::fromStdString(fileName)));
    m_fileLine->setStyleSheet(taken ? QStringLiteral("color: #ff7a70;") : QStringLiteral("color: #8a968e;"));
    m_templateName->setText(QStringLiteral("<b>%1</b><br>%2").arg(text(chosen.name), text(chosen.description)));
    m_previewTitle->setText(QStringLiteral("Preview · %1").arg(text(chosen.name)));
    m_previewFile->setText(QString::fromStdString(fileName));
    // The class name comes from the file name rather than from the raw input, so the preview shows
    // a class that belongs to the file named above it.
    const QString source = QString::fromStdString(chosen.generate(scripts::scriptClassName(fileName)));
    // Setting the text again would throw the preview back to its top, so unchanged source is left
    // alone.
    if (m_preview->toPlainText() != source) {
        m_preview->setPlainText(source);
    }
    m_create->setText(m_busy ? QStringLiteral("Creating...") : QStringLiteral("Create Script"));
    m_create->setEnabled(!m_busy && !taken);
    for (QTreeWidgetItemIterator it(m_templates); *it != nullptr; ++it) {
        if ((*it)->data(0, Qt::UserRole).toString().toStdString() == m_templateId &&
            m_templates->currentItem() != *it) {
            // Without the blocker, moving the selection here would run chooseTemplate(), which
            // calls refresh() again.
            const QSignalBlocker blocker(m_templates);
            m_templates->setCurrentItem(*it);
        }
    }
}

void CreateScriptDialog::create() {
    // Enter gets here even when the button can't be clicked, so a taken name or a running creation
    // is stopped here.
    if (!m_create->isEnabled()) {
        return;
    }
    // Set before the store is called, so the button is already disabled if the answer takes time,
    // and an immediate answer can clear the flag again.
    m_busy = true;
    refresh();
    // The dialog may be closed and destroyed before the answer comes; the pointer is then null and
    // the answer is ignored.
    QPointer<CreateScriptDialog> self(this);
    m_scripts.createScript(
        m_name->text().toStdString(), m_templateId,
        [self](std::optional<std::string> id) {
            if (!self) {
                return;
            }
            self->m_busy = false;
            // No id means that no script was made; the dialog stays open with the name and
            // template as they were.
            if (id) {
                self->accept();
            } else {
                self->refresh();
            }
        },
        m_folderId);
}

} // namespace zantu::editor
