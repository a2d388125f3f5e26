#pragma once

#include <QProcess>

// A child process that leads a process group of its own and dies with us
// (DieWithUs, ChildGroup::Own), so that ending it also ends whatever it
// started (yt-dlp runs ffmpeg for some downloads). The destructor ends the
// group and reaps the child.
class GroupProcess : public QProcess {
    Q_OBJECT
public:
    explicit GroupProcess(QObject *parent = nullptr);
    ~GroupProcess() override;

    // SIGKILL to the whole group at once; nothing when no child runs. The end
    // is reported through finished() as usual.
    void killGroup();
};
