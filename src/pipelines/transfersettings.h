#pragma once

#include "pipelines/transferoptions.h"

#include <QString>

// transfer.cfg, beside cfg.txt (whose five lines stay as they are): lines of
// "name=value"; today one name, "connections" (1 to 16). A missing file or
// name keeps the default. *warning says what could not be read, else stays empty.
TransferOptions ReadTransferSettings(const QString &path, QString *warning);

// The file's name in the settings folder.
inline QString TransferSettingsName() {
    return QStringLiteral("transfer.cfg");
}
