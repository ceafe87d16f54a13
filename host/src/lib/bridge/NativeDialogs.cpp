/*
 * Shows Qt's static file dialogs over the parent widget, converting between std::string and
 * QString on the way in and out. Each dialog call blocks until the user answers, and its result
 * goes through one helper that turns a cancelled dialog into no value.
 */
#include "lib/bridge/NativeDialogs.h"

#include <QFileDialog>
#include <QStringList>

namespace zantu::host {
namespace {

// A filter named Images with png and jpg becomes "Images (*.png *.jpg)"; several filters are
// joined with ";;", the separator Qt expects.
QString filterText(const std::vector<FileFilter>& filters) {
    QStringList parts;
    for (const FileFilter& filter : filters) {
        QStringList patterns;
        for (const std::string& extension : filter.extensions) {
            patterns << QStringLiteral("*.%1").arg(QString::fromStdString(extension));
        }
        // Both values go into one arg call, so a "%2" inside a filter name is not substituted
        // again.
        parts << QStringLiteral("%1 (%2)").arg(QString::fromStdString(filter.name), patterns.join(QLatin1Char(' ')));
    }
    return parts.join(QStringLiteral(";;"));
}

// Qt reports a cancelled dialog as an empty string.
std::optional<std::string> chosen(const QString& path) {
    if (path.isEmpty()) {
        return std::nullopt;
    }
    return path.toStdString();
}

} // namespace

std::optional<std::string> QtNativeDialogs::openFile(const std::string& title, const std::vector<FileFilter>& filters) {
    return chosen(QFileDialog::getOpenFileName(m_parent, QString::fromStdString(title), QString(), filterText(filters)));
}

std::optional<std::string> QtNativeDialogs::saveFile(const std::string& title, const std::string& defaultName,
                                                     const std::vector<FileFilter>& filters) {
    return chosen(QFileDialog::getSaveFileName(m_parent, QString::fromStdString(title),
                                               QString::fromStdString(defaultName), filterText(filters)));
}

std::optional<std::string> QtNativeDialogs::pickFolder(const std::string& title) {
    return chosen(QFileDialog::getExistingDirectory(m_parent, QString::fromStdString(title)));
}

} // namespace zantu::host
