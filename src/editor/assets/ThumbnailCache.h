#pragma once

#include "shared/types/assets.h"

#include <QHash>
#include <QIcon>
#include <QObject>
#include <QPixmap>
#include <QString>

#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QImage;
class QThreadPool;

namespace zantu::editor {

/// The picture of an image asset's data URL (PNG, JPEG or WebP) at full size, or a null image when it cannot be
/// decoded. Slow for large pictures: call it off the UI thread.
QImage decodeAssetImage(const std::string& src);

/// Small pictures of assets for browsers and pickers (the asset browser, the tile palette, the animation
/// editors). An image shows itself, a sprite frame its rectangle of its sheet; other kinds have a kind icon.
///
/// Pictures are decoded on a worker thread, never on the caller's: `thumbnail` answers what is ready and
/// queues the rest, and `thumbnailReady` tells when a queued picture arrives. Entries are keyed by asset
/// identity: a picture stays valid exactly as long as the asset record (and, for a frame, its sheet's record)
/// is the same value, because an edit always makes a new record. Requests for several frames of one sheet made
/// in one turn of the event loop share one decode. Use from the UI thread only.
class ThumbnailCache final : public QObject {
    Q_OBJECT

public:
    /// A cache keeping at most about `budgetBytes` of pictures (least recently used go first).
    explicit ThumbnailCache(QObject* parent = nullptr, qint64 budgetBytes = 48LL * 1024 * 1024);
    /// Abandons queued work and waits for the one decode that may be running.
    ~ThumbnailCache() override;

    /// The picture of an image or sprite-frame asset fitted into `side` × `side` device pixels, or a null
    /// pixmap while it is being decoded (or when it cannot be: then the kind icon is the answer to draw).
    /// `sheet` is the frame's source image record (ignored for images).
    QPixmap thumbnail(const AssetPtr& asset, const AssetPtr& sheet, int side);
    /// Whether the asset's kind has a picture at all (images, and frames whose sheet is known).
    static bool hasPicture(const AssetData& asset, const AssetData* sheet);
    /// The icon of an asset kind (`audio`, `script`, `json`, ...) from the editor's icon set.
    static QIcon kindIcon(std::string_view type);
    /// The folder icon.
    static QIcon folderIcon();

    /// Drops every picture (the project was replaced).
    void clear();
    /// Waits until all queued decodes have finished and their pictures are stored (tests, benchmarks).
    void waitForIdle();

Q_SIGNALS:
    /// A queued picture of this asset id is ready: ask `thumbnail` again.
    void thumbnailReady(const QString& assetId);

private:
    struct Entry {
        AssetPtr record;
        AssetPtr sheet;
        QPixmap pixmap;
        bool failed = false;
        quint64 lastUse = 0;
    };
    struct Request {
        QString key;
        QString assetId;
        AssetPtr record;
        int side = 0;
    };
    struct Batch {
        AssetPtr sheet;
        std::vector<Request> requests;
    };

    void flush();
    void store(const Request& request, const AssetPtr& sheet, const QImage& image);
    void trim();

    QHash<QString, Entry> m_entries;
    QHash<QString, Batch> m_pending;
    QHash<QString, AssetPtr> m_inFlight;
    QThreadPool* m_pool;
    std::shared_ptr<std::atomic<bool>> m_cancelled = std::make_shared<std::atomic<bool>>(false);
    qint64 m_budget;
    qint64 m_bytes = 0;
    quint64 m_clock = 0;
    bool m_flushQueued = false;
};

} // namespace zantu::editor
