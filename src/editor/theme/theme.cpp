/*
 * Sets the look of the whole application and hands out icons. The Fusion style goes in first, then
 * the palette and font, and last the style sheet text read from the program's resources, so its
 * rules can override palette colours. Icons come from the same resources and stay cached by name
 * after the first request.
 */
#include "editor/theme/theme.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QHash>
#include <QPalette>
#include <QStyleFactory>

namespace zantu::editor::theme {

namespace {

QPalette darkPalette() {
    using namespace colors;
    QPalette palette;
    palette.setColor(QPalette::Window, kWindow);
    palette.setColor(QPalette::WindowText, kText);
    palette.setColor(QPalette::Base, kPanel);
    palette.setColor(QPalette::AlternateBase, kRaised);
    palette.setColor(QPalette::ToolTipBase, kRaised);
    palette.setColor(QPalette::ToolTipText, kText);
    palette.setColor(QPalette::PlaceholderText, kTextDim);
    palette.setColor(QPalette::Text, kText);
    palette.setColor(QPalette::Button, kRaised);
    palette.setColor(QPalette::ButtonText, kText);
    palette.setColor(QPalette::BrightText, kAccent);
    // darker(160) divides the colour's brightness by 1.6, here from 232 to 145, so the light kText
    // stays legible on a selection.
    palette.setColor(QPalette::Highlight, kAccent.darker(160));
    palette.setColor(QPalette::HighlightedText, kText);
    palette.setColor(QPalette::Link, kAccent);
    palette.setColor(QPalette::Mid, kBorder);
    palette.setColor(QPalette::Dark, kWindow.darker(130));
    palette.setColor(QPalette::Shadow, Qt::black);
    palette.setColor(QPalette::Light, kBorder.lighter(130));
    // setColor without a group, as above, fills the disabled group too, so the disabled shades
    // must be set afterwards or they would be overwritten.
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(QPalette::Disabled, role, kTextDim.darker(140));
    }
    return palette;
}

} // namespace

QString styleSheet() {
    QFile file(QStringLiteral(":/zantu/theme/theme.qss"));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromUtf8(file.readAll());
}

void apply(QApplication& app) {
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) {
        // The style comes before the palette, because switching styles can reset the palette.
        QApplication::setStyle(fusion);
    }
    QApplication::setPalette(darkPalette());
    QApplication::setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    app.setStyleSheet(styleSheet());
}

QIcon icon(const QString& name) {
    // Parsing an SVG is not free; every button asking for "play" shares one icon.
    static QHash<QString, QIcon> cache;
    auto found = cache.find(name);
    // An unknown name is cached as a null icon too, so the file lookup happens once per name.
    if (found == cache.end()) {
        const QString path = QStringLiteral(":/zantu/icons/%1.svg").arg(name);
        found = cache.insert(name, QFile::exists(path) ? QIcon(path) : QIcon());
    }
    return *found;
}

} // namespace zantu::editor::theme
