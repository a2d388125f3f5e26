#pragma once

#include <QString>

// Makes folder (mode 0755, parents as needed) when it names the default
// download folder defaultFolder and does not exist, as a browser makes its
// own download folder: a first start works without the user making one by
// hand. Any other folder is the user's choice and is never made behind their
// back; its marker stays red instead. Returns false, with *error saying why,
// only when the folder had to be made and could not be.
bool MakeDefaultDownloadFolder(const QString &folder, const QString &defaultFolder, QString *error);
