#pragma once

#include "pipelines/fetch/fetchstrategy.h"
#include "pipelines/fetch/hlssegments.h"

#include <QUrl>

class HlsLane;

// An HLS format (yt-dlp's m3u8 protocols) on our own connections: the
// playlist is read (a master playlist's variant picked by the stream's
// height), the AES-128 keys fetched, the segments fetched over a few
// kept-alive lanes in parallel and written in order into one part file
// (HlsSegments), which ffmpeg then only remuxes (-c copy) into the target's
// container. A queued item's segments are kept between attempts, so a
// killed download continues from them. A live playlist, another kind of
// encryption, separate sound renditions or more than one init section go
// on to yt-dlp as before (YtdlpFetch). A pair whose sides are HLS media
// playlists (or one of them plain http) is PairFetch's, which runs an
// HlsFetch for each HLS side. An address that has expired (403,
// 410) is read again once, as for the other strategies.
class HlsFetch : public FetchStrategy {
    Q_OBJECT
public:
    using FetchStrategy::FetchStrategy;
    using HandOver = std::function<void(const QString &why)>;
    // What to do instead of yt-dlp's download of this stream when our fetch
    // does not take it (a side of a pair: the pair goes to yt-dlp whole).
    void setHandOver(HandOver handOver) { handOver_ = std::move(handOver); }

private:
    using Body = std::function<void(const QByteArray &)>;

    void begin() override;
    void readPlaylist(const QUrl &url, const QByteArray &text, bool fromMaster);
    void fetchKeys(HlsWork work, int at);
    void download(HlsWork work);
    void remux(const QString &part);
    void handOver(const QString &why);
    // A playlist or key: one GET, retried as the transfer retries.
    void get(const QUrl &url, qint64 limit, const QString &what, Body then);
    // A refusal that ends the fetch: an expired address is read again once.
    void refused(int status, CauseKind kind, const QString &cause);
    HeaderList headersFor(const QUrl &url) const;
    const YtdlpStream &stream() const { return current(task_.pick->quality.video); }

    HandOver handOver_;
    HlsLane *lane_ = nullptr; // the playlist's and the keys'
    bool waiting_ = false;    // for a playlist or a key
    int failures_ = 0;
};

// True for an HLS format of an http or https address: HlsFetch fetches it.
bool ForHlsFetch(const YtdlpStream &stream);

// The lanes an HLS download runs on: half as many again as the transfer's
// connections (the default 4 gives 6, as a browser opens per host), 1 to 8.
int HlsLanes(const TransferOptions &options);
