#pragma once

#include <QString>

// Lays out the Markdown file `source` on A4 pages and writes it to `pdfPath`.
// Every image the text names must load; a missing one is an error, so a
// broken picture never reaches the guide unnoticed.
bool WriteGuidePdf(const QString &source, const QString &pdfPath, QString *error);
