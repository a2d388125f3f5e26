#pragma once

#include <QString>

// An address as people paste it: blanks, tabs and line breaks around it
// removed, and "https://" put before one that names no scheme (a text with
// inner blanks is left as it is: it is no address to complete).
QString AddressAsPasted(const QString &text);

// A folder as typed: "~" and "~/..." and relative folders resolve against the
// home folder, never against the working folder; surrounding blanks go.
QString ResolvedFolder(const QString &text);

// Why folder cannot take a download, in plain words; empty when it can.
QString FolderProblem(const QString &folder);
