#pragma once

#include "core/audiooptions.h"
#include "core/extrassettings.h"
#include "core/languagesettings.h"
#include "core/proxysettings.h"
#include "core/queuesettings.h"
#include "core/removallist.h"
#include "core/settings.h"
#include "core/transfersettings.h"
#include "core/ytdlpoptions.h"

#include <QByteArrayList>

// Every setting of the program, one section per file of the settings
// folder, each with its reader and writer beside its type:
//   window   cfg.txt       ReadWindowSettings / WriteWindowSettings
//   transfer transfer.cfg  ReadTransferSettings / WriteTransferSettings
//   queue    queue.cfg     ReadQueueSettings / WriteQueueSettings
//   audio    audio.cfg     ReadAudioSettings / WriteAudioSettings
//   ytdlp    ytdlp.cfg     ReadYtdlpConfig / WriteYtdlpConfig
//   removal  remove.cfg    ReadRemovalList / WriteRemovalList
//   extras   extras.cfg    ReadExtrasSettings / WriteExtrasSettings
//   proxy    proxy.cfg     ReadProxySettings / WriteProxySettings (0600)
//   language language.cfg  ReadLanguageSettings / WriteLanguageSettings
// The front ends read the files and hand the sections down as values; the
// engine reads none of them.
struct SettingsModel {
    WindowSettings window;
    TransferSettings transfer;
    QueueSettings queue;
    AudioOptions audio;
    YtdlpUserOptions ytdlp;
    QByteArrayList removal;
    ExtrasChoice extras; // the defaults of a download's subtitles and chapters
    ProxySettings proxy;
    LanguageSettings language;
};
