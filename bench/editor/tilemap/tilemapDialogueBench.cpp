// The Tilemap tab's palette on a 4096 × 4096 sheet cut at 8 px (262,144 tiles): opening it (tiles enumerated,
// model reset, first picture drawn) and scrolling it by a page. And the dialogue editor's line list of a 1,000
// line conversation after one typed character, against rebuilding the whole list as the baseline.

#include "editor/dialogue/DialogueLineModel.h"
#include "editor/dialogue/dialogueLabels.h"
#include "editor/tilemap/TilePalette.h"
#include "shared/types/components/tilemap.h"
#include "shared/types/project.h"
#include "shared/utils/base64.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QListView>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

using namespace zantu;
using namespace zantu::editor;

// Draws the sheet, encodes it as PNG and embeds it as a data URL, so the palette reads it from the
// project without any file on disk.
std::shared_ptr<ProjectData> sheetProject() {
    QImage image(4096, 4096, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        // The cast to QRgb relies on the 32-bit format chosen above; another pixel format would
        // need a different row type.
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        // Red follows the tile column, green the tile row and blue the diagonal, so neighbouring
        // tiles look different. Pixel (4095, 0) gets red 255, green 0 and blue 255. The values
        // wrap at 256, so the pattern repeats every 2048 pixels.
        for (int x = 0; x < image.width(); ++x)
            row[x] = qRgb((x / 8) % 256, (y / 8) % 256, ((x + y) / 8) % 256);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    auto asset = std::make_shared<AssetData>();
    asset->id = "asset_sheet";
    asset->type = std::string(AssetType::Image);
    // The size is passed explicitly because PNG data contains zero bytes, which would cut a view
    // made from the pointer alone.
    asset->src = makeDataUrl("image/png", std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    asset->width = 4096;
    asset->height = 4096;
    // Cells of 8 by 8 on a 4096 pixel side give 512 columns and 512 rows, the 262,144 tiles that
    // the palette benchmark checks for.
    SpriteImportSettings import;
    import.spriteMode = "multiple";
    import.slice.cellWidth = 8;
    import.slice.cellHeight = 8;
    asset->spriteImport = import;
    auto project = std::make_shared<ProjectData>();
    project->assets.push_back(asset);
    return project;
}

// The sheet is drawn and encoded on the first call only. Both palette benchmarks then share it
// through a reference that stays valid until the program exits.
const ProjectData& project() {
    static const std::shared_ptr<ProjectData> made = sheetProject();
    return *made;
}

void paletteOpen(benchmark::State& state) {
    auto tilemap = createTilemap();
    tilemap->tilesetAssetId = std::string("asset_sheet");
    tileSourceFor(project(), *tilemap, nullptr); // the picture is decoded once, as the editor's cache does
    for (auto _ : state) {
        // A new view in each iteration means that every pass starts from an empty palette; its
        // destruction is timed too.
        TilePaletteView view;
        view.resize(520, 220);
        view.paletteModel()->setSource(tileSourceFor(project(), *tilemap, nullptr));
        // The view is never shown, so grabbing it is what makes it lay out and paint.
        const QImage shot = view.grab().toImage();
        benchmark::DoNotOptimize(shot.constBits());
        if (view.model()->rowCount() != 262144)
            state.SkipWithError("wrong tile count");
    }
}
BENCHMARK(paletteOpen)->Unit(benchmark::kMillisecond);

void paletteScrollPage(benchmark::State& state) {
    auto tilemap = createTilemap();
    tilemap->tilesetAssetId = std::string("asset_sheet");
    TilePaletteView view;
    view.resize(520, 220);
    view.paletteModel()->setSource(tileSourceFor(project(), *tilemap, nullptr));
    // The first layout and picture are done before timing starts. The layout also sets the scroll
    // bar's range, which the loop reads.
    view.grab();
    QScrollBar* bar = view.verticalScrollBar();
    for (auto _ : state) {
        // Jumps back to the top when another page would pass the end. With a maximum of 1000 and a
        // page of 220, the values go 660, 880, then 0. Without the jump the bar would stop at its
        // maximum and the same picture would be drawn again and again.
        bar->setValue(bar->value() + bar->pageStep() > bar->maximum() ? 0 : bar->value() + bar->pageStep());
        const QImage shot = view.viewport()->grab().toImage();
        benchmark::DoNotOptimize(shot.constBits());
    }
}
BENCHMARK(paletteScrollPage)->Unit(benchmark::kMillisecond);

// Makes a single chain in which each line names the next and the last names none. It expects at
// least one line, since the start always points to line_0.
std::shared_ptr<DialogueBoxComponent> conversation(int lines) {
    auto box = std::make_shared<DialogueBoxComponent>();
    for (int i = 0; i < lines; ++i) {
        DialogueLine line;
        line.id = "line_" + std::to_string(i);
        line.speaker = i % 2 ? "Mia" : "Tom";
        line.text = "Line number " + std::to_string(i) + " of a long conversation about the weather";
        if (i + 1 < lines)
            line.nextLineId = "line_" + std::to_string(i + 1);
        box->lines.push_back(line);
    }
    box->startLineId = std::string("line_0");
    return box;
}

/// One character typed into line 500: the list takes the new box and the changed row is drawn again.
void dialogueListAfterOneEdit(benchmark::State& state) {
    DialogueLineModel model;
    std::shared_ptr<const DialogueBoxComponent> box = conversation(1000);
    model.setBox(box);
    int changedRows = 0;
    // Connected after the first setBox, so filling the model is not counted. It counts signals:
    // one that covers a range of rows adds one.
    QObject::connect(&model, &QAbstractItemModel::dataChanged, [&] { ++changedRows; });
    for (auto _ : state) {
        // The model's box is shared and const, so the edit goes into a clone, and the model
        // receives old and new as separate objects. The line grows by one character per iteration.
        auto edited = std::static_pointer_cast<DialogueBoxComponent>(box->clone());
        edited->lines[500].text += "x";
        box = edited;
        model.setBox(box);
        // Asking for the row's text makes the model produce its label, as a repaint of that row
        // would.
        benchmark::DoNotOptimize(model.index(500).data().toString());
    }
    state.counters["rowsChangedPerEdit"] = static_cast<double>(changedRows) / static_cast<double>(state.iterations());
}
BENCHMARK(dialogueListAfterOneEdit)->Unit(benchmark::kMicrosecond);

/// The baseline: the same edit shown by rebuilding the list and labelling every row.
void dialogueListRebuilt(benchmark::State& state) {
    DialogueLineModel model;
    std::shared_ptr<const DialogueBoxComponent> box = conversation(1000);
    for (auto _ : state) {
        auto edited = std::static_pointer_cast<DialogueBoxComponent>(box->clone());
        edited->lines[500].text += "x";
        edited->lines[0].id += "r"; // a changed id list makes the model reset
        edited->startLineId = edited->lines[0].id;
        box = edited;
        model.setBox(box);
        for (int row = 0; row < model.rowCount(); ++row)
            benchmark::DoNotOptimize(model.index(row).data().toString());
    }
}
BENCHMARK(dialogueListRebuilt)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // The palette benchmarks create widgets and pixmaps, which need a live QApplication, so it is
    // constructed before any benchmark runs.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
