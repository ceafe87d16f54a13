/*
 * Turns an asset's data URL into a small pixmap without decoding on the calling thread. A request
 * that misses the cache is marked as in flight and put in a batch with other requests for the same
 * sheet. A zero-delay timer then hands the batches to a one-thread pool. The worker decodes each
 * sheet once, cuts and scales one picture per request, and posts each result back to the cache's
 * own thread, where it is stored, old entries are evicted and a signal is emitted. The entry,
 * pending and in-flight maps are touched on that thread alone; the worker shares just the cancel
 * flag.
 */
#include "editor/assets/ThumbnailCache.h"

#include "editor/theme/theme.h"
#include "engine/assets/imageDecoding.h"
#include "shared/utils/base64.h"

#include <QCoreApplication>
#include <QImage>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace zantu::editor {
namespace {

QString keyOf(const AssetData& asset, int side) {
    return QString::fromStdString(asset.id) + QLatin1Char('@') + QString::number(side);
}

/// The part of the sheet the asset shows, fitted into side × side: pixel art stays crisp when enlarged.
QImage fitted(const QImage& sheet, const AssetData& asset, int side) {
    QImage part = sheet;
    if (asset.type == "sprite-frame" && asset.spriteFrame) {
        // The origin is floored and the size rounded, with at least one pixel a side: x 10.6 and
        // width 0.3 give column 10, width 1. Clipping to the sheet then leaves an empty rectangle
        // for a frame wholly outside it.
        const SpriteFrameRect& r = asset.spriteFrame->rect;
        const QRect rect = QRect(static_cast<int>(std::floor(r.x)), static_cast<int>(std::floor(r.y)),
                                 std::max(1, static_cast<int>(std::round(r.width))),
                                 std::max(1, static_cast<int>(std::round(r.height))))
                               .intersected(sheet.rect());
        if (rect.isEmpty()) {
            return {};
        }
        part = sheet.copy(rect);
    }
    if (part.isNull()) {
        return {};
    }
    // A part that fits in both directions counts as enlarging: 16 × 32 into 64 gives 32 × 64 with
    // hard pixels, while 128 × 32 gives a smoothed 64 × 16.
    const bool enlarging = part.width() <= side && part.height() <= side;
    return part.scaled(side, side, Qt::KeepAspectRatio,
                       enlarging ? Qt::FastTransformation : Qt::SmoothTransformation);
}

} // namespace

QImage decodeAssetImage(const std::string& src) {
    try {
        const DecodedImage decoded = decodeImage(parseDataUrl(src).bytes);
        QImage image(decoded.width, decoded.height, QImage::Format_RGBA8888);
        // Rows are copied one by one so that each lands at the image's own scan line, whatever its
        // stride; the source rows are packed at width × 4 bytes.
        for (int y = 0; y < decoded.height; ++y) {
            std::copy_n(decoded.pixels.data() + static_cast<std::size_t>(y) * decoded.width * 4,
                        static_cast<std::size_t>(decoded.width) * 4, image.scanLine(y));
        }
        return image;
    } catch (const std::exception&) {
        return {};
    }
}

ThumbnailCache::ThumbnailCache(QObject* parent, qint64 budgetBytes)
    : QObject(parent), m_pool(new QThreadPool(this)), m_budget(budgetBytes) {
    // One worker: the machine's other core belongs to the UI and to the user's other work.
    m_pool->setMaxThreadCount(1);
}

// The flag goes first so that a running job stops at its next check; then unstarted jobs are
// dropped, and the wait comes last.
ThumbnailCache::~ThumbnailCache() {
    m_cancelled->store(true);
    m_pool->clear();
    m_pool->waitForDone();
}

bool ThumbnailCache::hasPicture(const AssetData& asset, const AssetData* sheet) {
    if (asset.type == "image") {
        return !asset.src.empty();
    }
    return asset.type == "sprite-frame" && asset.spriteFrame && sheet != nullptr && sheet->type == "image" &&
           !sheet->src.empty();
}

QPixmap ThumbnailCache::thumbnail(const AssetPtr& asset, const AssetPtr& sheet, int side) {
    if (!asset || side <= 0) {
        return {};
    }
    const AssetPtr source = asset->type == "image" ? asset : sheet;
    if (!hasPicture(*asset, source.get())) {
        return {};
    }
    const QString key = keyOf(*asset, side);
    const auto found = m_entries.find(key);
    // The key holds just id and side, so an edited asset finds its old entry here; comparing the
    // record pointers turns that into a miss. A failed decode is stored too, so it answers with
    // its null pixmap and is not tried again.
    if (found != m_entries.end() && found->record == asset && found->sheet == source) {
        found->lastUse = ++m_clock;
        return found->pixmap;
    }
    const auto flying = m_inFlight.constFind(key);
    if (flying != m_inFlight.cend() && *flying == asset) {
        return {};
    }
    m_inFlight.insert(key, asset);
    // The record's address is part of the batch key, so two versions of a sheet with the same id
    // do not share a decode.
    const QString sheetKey = QString::fromStdString(source->id) + QLatin1Char('#') +
                             QString::number(reinterpret_cast<quintptr>(source.get()));
    Batch& batch = m_pending[sheetKey];
    batch.sheet = source;
    batch.requests.push_back({key, QString::fromStdString(asset->id), asset, side});
    if (!m_flushQueued) {
        m_flushQueued = true;
        QTimer::singleShot(0, this, [this] { flush(); });
    }
    return {};
}

void ThumbnailCache::flush() {
    m_flushQueued = false;
    // Swapping the map out first lets later requests collect in a fresh one.
    QHash<QString, Batch> pending;
    pending.swap(m_pending);
    for (Batch& batch : pending) {
        QPointer<ThumbnailCache> self(this);
        m_pool->start([self, cancelled = m_cancelled, batch = std::move(batch)] {
            if (cancelled->load()) {
                return;
            }
            const QImage sheet = decodeAssetImage(batch.sheet->src.str());
            for (const Request& request : batch.requests) {
                if (cancelled->load()) {
                    return;
                }
                QImage image = sheet.isNull() ? QImage() : fitted(sheet, *request.record, request.side);
                // The cache waits for this worker before it goes, so while not cancelled it is alive.
                QMetaObject::invokeMethod(
                    self.data(),
                    [self, request, sheetRecord = batch.sheet, image = std::move(image)] {
                        if (self) {
                            self->store(request, sheetRecord, image);
                        }
                    },
                    Qt::QueuedConnection);
            }
        });
    }
}

void ThumbnailCache::store(const Request& request, const AssetPtr& sheet, const QImage& image) {
    // A late answer for an older record must not clear the marker that a newer record has set
    // under the same key.
    const auto flying = m_inFlight.constFind(request.key);
    if (flying != m_inFlight.cend() && *flying == request.record) {
        m_inFlight.erase(flying);
    }
    Entry& entry = m_entries[request.key];
    // The replaced picture's bytes leave the total before the new ones are added, at four bytes a
    // pixel.
    m_bytes -= entry.pixmap.isNull() ? 0 : static_cast<qint64>(entry.pixmap.width()) * entry.pixmap.height() * 4;
    entry.record = request.record;
    entry.sheet = request.record->type == "image" ? request.record : sheet;
    entry.pixmap = image.isNull() ? QPixmap() : QPixmap::fromImage(image);
    entry.failed = image.isNull();
    entry.lastUse = ++m_clock;
    m_bytes += entry.pixmap.isNull() ? 0 : static_cast<qint64>(entry.pixmap.width()) * entry.pixmap.height() * 4;
    trim();
    Q_EMIT thumbnailReady(request.assetId);
}

// Scans for the smallest use stamp on each pass. One entry is kept even when it exceeds the
// budget, so the picture just stored, which has the newest stamp, survives. At 64 × 64 a picture
// counts 16384 bytes, so 48 MB holds 3072 of them.
void ThumbnailCache::trim() {
    while (m_bytes > m_budget && m_entries.size() > 1) {
        auto oldest = m_entries.begin();
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
            if (it->lastUse < oldest->lastUse) {
                oldest = it;
            }
        }
        m_bytes -= static_cast<qint64>(oldest->pixmap.width()) * oldest->pixmap.height() * 4;
        m_entries.erase(oldest);
    }
}

void ThumbnailCache::clear() {
    m_entries.clear();
    m_bytes = 0;
}

// The order matters: pending batches must be started before the pool is waited for, and the
// results the worker posted are then delivered by hand, since the event loop may not be running.
void ThumbnailCache::waitForIdle() {
    if (m_flushQueued) {
        flush();
    }
    m_pool->waitForDone();
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

QIcon ThumbnailCache::kindIcon(std::string_view type) {
    const char* name = "asset-other";
    if (type == "image" || type == "sprite-frame" || type == "spritesheet") {
        name = "asset-image";
    } else if (type == "audio") {
        name = "asset-audio";
    } else if (type == "script") {
        name = "asset-script";
    } else if (type == "json" || type == "tilemap") {
        name = "asset-data";
    } else if (type == "font") {
        name = "asset-font";
    } else if (type == "animation" || type == "animator-controller") {
        name = "asset-animation";
    } else if (type == "physics-material") {
        name = "asset-material";
    }
    return theme::icon(QString::fromLatin1(name));
}

QIcon ThumbnailCache::folderIcon() {
    return theme::icon(QStringLiteral("folder"));
}

} // namespace zantu::editor
