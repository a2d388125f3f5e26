#pragma once

#include <QString>

// True when S1 occurs in S2 (case-sensitive); an empty S1 occurs everywhere.
bool Str_Contains(const QString &S1, const QString &S2);

// A path that does not exist when the call returns: Temporal itself when it is
// free or its file could be deleted, else Var1 + Var2 + N + Var3 for the first
// N whose file is free or could be deleted. Only for names in our own
// temporary folder: a user's file is never handed to it.
QString NewTemp(const QString &Temporal, const QString &Var1, const QString &Var2,
                const QString &Var3);
// NewTemp of folder + stem + ext, numbered folder + stem + N + ext when taken.
QString NewTempIn(const QString &folder, const QString &stem, const QString &ext);

// The private per-user temporary folder (created 0700), with its trailing "/".
// Throws JobError when the folder is a link, belongs to another user or
// cannot be made private.
QString GetTempDirectory();

// The per-user settings folder ($XDG_CONFIG_HOME/Tavrix/), with its trailing "/".
QString GetUserProfile();

// The default download folder, without a trailing "/".
QString DameDownload();

// A helper program beside our executable when present there, else from PATH;
// empty when neither has it.
QString FindProgram(const QString &name);

// The first free target name: folder + "/" + title + "." + ext, then
// title(1).ext, title(2).ext, ... A title too long for the file system is
// shortened at a character boundary, leaving room for the counter and the
// extension. An empty ext gives names without a dot.
QString FreeTargetName(const QString &folder, const QString &title, const QString &ext);

// The Download command's target: the first free name in folderText (one
// trailing "/" removed) for title, with the container named after the first
// "- " of the quality label as extension. Throws JobError for a label without one.
QString DownloadTarget(const QString &folderText, const QString &title,
                       const QString &qualityLabel);

// Moves a finished file into the user's folder under the first free name
// derived from target (see FreeTargetName), never replacing an existing file
// and never showing a partial file under the final name. Falls back to copy
// and delete across file systems. Returns the final path, or an empty string
// with *error set.
QString MoveToFreeName(const QString &from, const QString &target, QString *error);
