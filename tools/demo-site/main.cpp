/*
 * Turns the command line into a configured DemoSite and hands control to Qt's event loop. The port
 * is checked before any media is made, so a typing error ends the run at once. The delay and the
 * credentials are set before listen(), so they are in place for the first request. Errors go to
 * standard error with exit code 2 for a bad port and 1 for failed media or a failed listen, which
 * leaves standard output to the address alone.
 */
#include "demosite.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

// The demo site as a program: serves the demo watch page and media on
// 127.0.0.1 until it is ended, and prints the watch address once listening.
int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("demo-site"));

    // An unset and an empty variable are treated alike: with home /home/me the default media
    // folder is then /home/me/.cache/tavrix-demo.
    QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    if (cache.isEmpty())
        cache = QDir::homePath() + QStringLiteral("/.cache");

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Serves the Tavrix demo watch page and media on 127.0.0.1."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"),
                                        QStringLiteral("Port to listen on (0: any free port)."),
                                        QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption mediaOption(
        QStringLiteral("media-dir"), QStringLiteral("Folder for the generated media."),
        QStringLiteral("DIR"), cache + QStringLiteral("/tavrix-demo"));
    const QCommandLineOption delayOption(QStringLiteral("delay"),
                                         QStringLiteral("Milliseconds added to every request."),
                                         QStringLiteral("MS"), QStringLiteral("0"));
    const QCommandLineOption authOption(
        QStringLiteral("auth"),
        QStringLiteral("Answers only requests with these Basic credentials."),
        QStringLiteral("USER:PASSWORD"));
    parser.addOptions({portOption, mediaOption, delayOption, authOption});
    // process() ends the program itself for --help and for unknown options, so nothing below runs
    // then.
    parser.process(app);

    QTextStream err(stderr);
    bool ok = false;
    const uint port = parser.value(portOption).toUInt(&ok);
    // Text and negative numbers fail through ok. The range test catches what fits a uint but not a
    // port: 70000 would become 4464 in the quint16 cast below.
    if (!ok || port > 65535) {
        err << "demo-site: bad port " << parser.value(portOption) << Qt::endl;
        return 2;
    }
    DemoSite site;
    site.setDelayMs(parser.value(delayOption).toInt());
    site.requireBasicAuth(parser.value(authOption).toUtf8());
    // The first step that fails stops the chain, so the later ones do not run.
    if (!site.prepareMedia(parser.value(mediaOption)) ||
        !site.prepareYtdlpMedia(parser.value(mediaOption)) ||
        !site.prepareExtrasMedia(parser.value(mediaOption))) {
        err << "demo-site: could not make the demo media with ffmpeg in "
            << parser.value(mediaOption) << Qt::endl;
        return 1;
    }
    if (!site.listen(quint16(port))) {
        err << "demo-site: cannot listen on 127.0.0.1:" << port << Qt::endl;
        return 1;
    }
    // With port 0 the real port is known only after listen(), so the address must not be asked for
    // earlier. Qt::endl flushes it at once, even into a pipe.
    QTextStream(stdout) << site.watchUrl() << Qt::endl;
    return app.exec();
}
