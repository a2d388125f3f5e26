#pragma once

#include <QString>

#include <functional>

class QObject;

// Shows the file selected in the desktop's file manager
// (org.freedesktop.FileManager1.ShowItems on the session bus); where no file
// manager answers there, opens its folder instead. onFailure gets the cause
// when neither works. context ends the wait for the answer when it goes.
void ShowInFolder(const QString &path, QObject *context,
                  const std::function<void(const QString &cause)> &onFailure);
