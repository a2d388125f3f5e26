// The albums of one queue, as a queue loads them.
#include "pipelines/albumfinish.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// The window's queue and tavrix-cli's share the state folder: one never
// completes (or removes) an album of the other's items, which it cannot
// see; the owner does, once none of its tracks is left to come.
TEST(AlbumFinishTest, AQueueLeavesTheAlbumsOfAnotherQueueAlone) {
    QTemporaryDir dir;
    QueueItem page;
    page.kind = DownloadKind::Audio;
    page.row = 2;
    QList<QueueItem> tracks;
    for (int i = 0; i < 3; ++i) {
        QueueItem track = page;
        track.id = 11 + i;
        track.entry = i;
        tracks << track;
    }
    const QString record = dir.path() + "/queue-album-11.json";
    {
        AlbumFinish window(dir.path(), "queue");
        window.listed(page, AudioOptions{}, tracks, {});
    }
    ASSERT_TRUE(QFile::exists(record));

    AlbumFinish cli(dir.path(), "cli-queue");
    cli.loaded({});
    EXPECT_TRUE(QFile::exists(record));

    // Its own queue still holds a track to come: the album waits.
    QList<QueueItem> waiting = tracks;
    waiting[1].state = ItemState::Paused;
    AlbumFinish again(dir.path(), "queue");
    again.loaded(waiting);
    EXPECT_TRUE(QFile::exists(record));
    // None delivered, none to come: nothing is left of it.
    AlbumFinish last(dir.path(), "queue");
    last.loaded({});
    EXPECT_FALSE(QFile::exists(record));
}
