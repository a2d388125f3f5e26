#pragma once

#include <QString>
#include <QStringList>

// The engine's status and step texts in the window's language. The engine
// speaks English ("STATUS: 42% Downloading file...", "Step1/2"); the few texts
// it builds are known here and translated, anything else shows as it came.
QString ShownEngineStatus(const QString &text);
QString ShownEngineStep(const QString &caption);
// The rows of the video and audio format lists (VideoItemTexts, AudioItemTexts).
QStringList ShownFormatRows(const QStringList &rows);
