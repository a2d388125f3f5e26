/*
 * Turns the words of a command line into CliOptions, or into a cause why they are refused.
 * ParseCommandLine first takes the value off --normalize, lets QCommandLineParser separate options
 * from plain words, then applies its checks in a fixed order: values shared by several commands,
 * then help, version and the format list, then history, queue and resume, which return early, and
 * last check and download. The first broken rule ends the parse. QueueMode judges options that are
 * already filled in, and the parser itself calls it near its end. The usage text is built apart
 * from all this.
 */
#include "cli/cliargs.h"
#include "cli/cliextras.h"

#include "core/audiooptions.h"
#include "core/transfersettings.h"
#include "pageanalysis/proxyroute.h"
#include "pipelines/audioplan.h"
#include "pipelines/formattable.h"
#include "pipelines/queueentries.h"
#include "pipelines/transferoptions.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// A row number: plain decimal digits below count, nothing else.
bool parseRow(const QString &text, int count, int *row) {
    // Four digits at most keep toInt() far from overflow; a sign or an empty text does not match.
    // Leading zeros pass, so 0012 is row 12.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,4}$"));
    if (!digits.match(text).hasMatch())
        return false;
    *row = text.toInt();
    // The count is exclusive: with 5, the text 4 passes and 5 fails. The row is written even when
    // it is out of range, so a caller may use it only after true.
    return *row < count;
}

// The commands' forms: what is typed, the same in every language.
QString UsageSynopsis() {
    return QCoreApplication::translate("CliArgs", "Usage:") + QLatin1Char('\n') +
           QStringLiteral(
               "  tavrix-cli check URL [--entry N] [--proxy URL] [--json]\n"
               "  tavrix-cli download URL [--entry N] [--quality N|LABEL] [--video N | --audio N]\n"
               "                          [--normalize[=peak|loudness[:LUFS]|replaygain]] "
               "[--no-tags]\n"
               "                          [--to DIR] [--connections N] [--limit-rate RATE]\n"
               "                          [--proxy URL] [--json]\n"
               "                          [--subs LANGS [--auto-subs] "
               "[--subs-beside|--subs-only]]\n"
               "                          [--split-chapters] [--section START-END]\n"
               "                          [--sponsor-segments mark|cut [--sponsor-categories "
               "LIST]\n"
               "                          [--sponsor-api URL]]\n"
               "  tavrix-cli download URL [URL...] [--batch-file FILE] [--items 1-5,8] [--jobs N]\n"
               "                          [the options above but --entry]\n"
               "  tavrix-cli queue [--json | --clear]\n"
               "  tavrix-cli history [--json] [SEARCH] | --forget ID|all | --import FILE |\n"
               "                     --export FILE\n"
               "  tavrix-cli resume [--jobs N] [--limit-rate RATE] [--proxy URL] [--json]\n"
               "  tavrix-cli --list-formats [--json]\n"
               "  tavrix-cli ytdlp update | status\n"
               "  tavrix-cli --help | --version\n"
               "\n");
}

// The usage after its synopsis, in blocks a translator can keep within 80 columns.
QString UsageDescription() {
    // The ranges and defaults in these texts are typed by hand. A change of kAudioRowCount,
    // kVideoRowCount or TransferOptions::kMaxConnections does not reach them, so the text has to
    // be edited along with the constant, and its translations too.
    return QCoreApplication::translate(
               "CliArgs",
               "check     lists the video's cleaned title and its qualities (index, label, "
               "address)\n"
               "download  runs one job as the window does and prints the final file's path;\n"
               "          several addresses, or a page of several videos, are queued and run a\n"
               "          few at a time, one path printed per file\n"
               "queue     lists the downloads an interrupted download left unfinished, and the\n"
               "          failed ones with their cause; --clear removes them all\n"
               "resume    continues them and tries the failed ones again\n"
               "ytdlp     update: fetch yt-dlp's latest release, verify its signature and put it\n"
               "          in use; status: which yt-dlp is used, from where, how old, last check\n"
               "history   lists what was downloaded (SEARCH: in titles, pages, paths, ids);\n"
               "          --forget an entry or all, --import or --export a yt-dlp archive file\n") +
           QLatin1Char('\n') +
           QCoreApplication::translate(
               "CliArgs",
               "  --quality N|LABEL  the quality by its index in the check list or by its label\n"
               "                     (default: the first one)\n"
               "  --video N          keep the video (row 0, the default) or convert it (rows 1-8)\n"
               "  --audio N          extract the audio in the format of row N (0-15)\n"
               "  --normalize        bring the audio to full scale (MP3 and WAV rows 0-4, rows "
               "12-15)\n"
               "  --normalize=loudness[:LUFS]\n"
               "                     a linear gain to the loudness (default -14, -30 to -5) under\n"
               "                     the true-peak ceiling of audio.cfg (default -1 dBTP); rows "
               "0-10\n"
               "  --normalize=replaygain\n"
               "                     measure only and write ReplayGain tags (MP3, FLAC, OGG, 11)\n"
               "  --no-tags          write no title, artist, date, page address or cover\n"
               "  --to DIR           the target folder (default: the folder of the settings file)\n"
               "  --connections N    at most N connections for a large download (1-16, default 4)\n"
               "  --limit-rate RATE  at most RATE bytes a second over all downloads, yt-dlp's\n"
               "                     included: 500K, 2M (K = 1024); 0 for none (default: the\n"
               "                     limit-rate of transfer.cfg, else none)\n"
               "  --skip-downloaded  skip a video whose file the history knows (the videos of a\n"
               "                     page of several are skipped so by default)\n"
               "  --proxy URL        every request, yt-dlp's included, through this proxy:\n"
               "                     http://HOST:PORT or socks5://HOST:PORT; none for no proxy\n"
               "                     (default: proxy.cfg's, else http_proxy, https_proxy, ...)\n"
               "  --list-formats     print the video and audio rows with their numbers\n"
               "  --json             print one JSON object on standard output\n"
               "  --entry N          of a page with several videos, video N only (from 0)\n"
               "  --items 1-5,8      of a page with several videos, these (from 1; default: all)\n"
               "  --batch-file FILE  the addresses of FILE too, one a line (# starts a comment);\n"
               "                     - reads them from standard input\n"
               "  --jobs N           downloads at once (1-4, default 2)\n"
               "  --cookies FILE     hand yt-dlp the cookies of FILE (Netscape cookies.txt)\n"
               "  --cookies-from-browser NAME\n"
               "                     hand yt-dlp the cookies of browser NAME (firefox, chrome, "
               "...)\n"
               "  --subs LANGS       keep the subtitles of these languages (en,de; all: every "
               "one),\n"
               "                     embedded in MP4, M4V, MKV and WebM results, else beside\n"
               "                     the file as Title.LANG.srt\n"
               "  --auto-subs        automatic captions count where a language has no subtitles\n"
               "  --subs-beside      write the subtitles beside the file, never embedded\n"
               "  --subs-only        download only the subtitle files\n"
               "  --split-chapters   one file per chapter, in a folder named after the title\n"
               "  --section START-END\n"
               "                     keep only that part ([[h:]m:]s, END may be end): "
               "1:30-3:45\n") +
           QCoreApplication::translate(
               "CliArgs",
               "  --sponsor-segments mark|cut\n"
               "                     of a YouTube video, the parts SponsorBlock's viewers marked:\n"
               "                     as chapters, or cut out\n"
               "  --sponsor-categories LIST\n"
               "                     which (default sponsor,selfpromo,interaction; also intro,\n"
               "                     outro, preview, music_offtopic, filler; or all)\n"
               "  --sponsor-api URL  the segment list (default https://sponsor.ajay.app)\n") +
           QCoreApplication::translate(
               "CliArgs",
               "  --proxy-ca FILE    a proxy may be https://HOST:PORT too (TLS to the proxy):\n"
               "                     trust the PEM authorities of FILE for its certificate,\n"
               "                     besides the system's (default: ca-file of proxy.cfg)\n") +
           QLatin1Char('\n') +
           QCoreApplication::translate(
               "CliArgs",
               "Exit status: 0 done (every download), 1 a job failed, 2 usage error,\n"
               "130 interrupted (143 terminated); an interrupted queue is kept for resume.\n");
}

} // namespace

// The synopsis ends with an empty line, which sets the description apart without a separator here.
QString UsageText() {
    return UsageSynopsis() + UsageDescription();
}

// Expects the arguments without the program's name. A refused line comes back with its cause and
// with whatever options were filled in before the failing check, so the cause has to be looked at
// before the options are used. The order of the checks decides which cause the user reads when
// several rules are broken.
CliParse ParseCommandLine(const QStringList &arguments) {
    CliParse result;
    CliOptions &o = result.options;
    // Returns a copy of result, taken after the cause is set, so that each check can refuse in a
    // single return statement.
    auto fail = [&result](const QString &why) {
        result.cause = why;
        return result;
    };

    // --normalize takes an optional value, which the parser cannot express:
    // the value is taken off here and the bare flag parsed.
    QStringList words = arguments;
    // For example, --normalize=loudness:-16 leaves loudness:-16 in normalizeMode and --normalize
    // in the list. When the option is repeated, the last value stays. The loop changes the copy in
    // words, which is why it walks by reference.
    for (QString &word : words) {
        // Both spellings are needed because the parser below accepts long options with a single
        // dash too.
        for (const QLatin1String flag :
             {QLatin1String("--normalize="), QLatin1String("-normalize=")}) {
            if (word.startsWith(flag)) {
                o.normalizeMode = word.mid(flag.size());
                // A bare --normalize leaves the mode empty, so an empty value has to be refused
                // here: further down the two could no longer be told apart.
                if (o.normalizeMode.isEmpty())
                    return fail(
                        QCoreApplication::translate("CliArgs", "--normalize= needs a mode"));
                word = QStringLiteral("--normalize");
            }
        }
    }

    QCommandLineParser parser;
    // Without this, -quality would be read as a cluster of one-letter options; now it means the
    // same as --quality. The short -h still works, as it is a name of its own.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // The descriptions stay empty because the help text comes from UsageText(), not from the
    // parser. Help and version are ordinary options here, answered further down through o.command.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, {});
    const QCommandLineOption version(QStringLiteral("version"), {});
    const QCommandLineOption listFormats(QStringLiteral("list-formats"), {});
    const QCommandLineOption json(QStringLiteral("json"), {});
    // The third argument, a value's name, makes an option take a value. Options without it are
    // flags, and the parser reports an error when a value is attached to one with an equals sign.
    const QCommandLineOption quality(QStringLiteral("quality"), {}, QStringLiteral("N|LABEL"));
    const QCommandLineOption video(QStringLiteral("video"), {}, QStringLiteral("N"));
    const QCommandLineOption audio(QStringLiteral("audio"), {}, QStringLiteral("N"));
    const QCommandLineOption normalize(QStringLiteral("normalize"), {});
    const QCommandLineOption noTags(QStringLiteral("no-tags"), {});
    const QCommandLineOption to(QStringLiteral("to"), {}, QStringLiteral("DIR"));
    const QCommandLineOption connections(QStringLiteral("connections"), {}, QStringLiteral("N"));
    const QCommandLineOption entry(QStringLiteral("entry"), {}, QStringLiteral("N"));
    const QCommandLineOption cookies(QStringLiteral("cookies"), {}, QStringLiteral("FILE"));
    const QCommandLineOption browser(QStringLiteral("cookies-from-browser"), {},
                                     QStringLiteral("NAME"));
    const QCommandLineOption batch(QStringLiteral("batch-file"), {}, QStringLiteral("FILE"));
    const QCommandLineOption items(QStringLiteral("items"), {}, QStringLiteral("LIST"));
    const QCommandLineOption jobs(QStringLiteral("jobs"), {}, QStringLiteral("N"));
    const QCommandLineOption limitRate(QStringLiteral("limit-rate"), {}, QStringLiteral("RATE"));
    const QCommandLineOption proxy(QStringLiteral("proxy"), {}, QStringLiteral("URL"));
    const QCommandLineOption proxyCa(QStringLiteral("proxy-ca"), {}, QStringLiteral("FILE"));
    const QCommandLineOption skip(QStringLiteral("skip-downloaded"), {});
    const QCommandLineOption forget(QStringLiteral("forget"), {}, QStringLiteral("ID"));
    const QCommandLineOption importArchive(QStringLiteral("import"), {}, QStringLiteral("FILE"));
    const QCommandLineOption exportArchive(QStringLiteral("export"), {}, QStringLiteral("FILE"));
    const QCommandLineOption clear(QStringLiteral("clear"), {});
    parser.addOptions(
        {help,   version,   listFormats, json,  quality, video,         audio,         normalize,
         noTags, to,        connections, entry, cookies, browser,       batch,         items,
         jobs,   limitRate, proxy,       skip,  forget,  importArchive, exportArchive, clear});
    // These have to be known before parse(), since ExtrasOptionsSet and ReadExtrasOptions later
    // ask the same parser about them.
    parser.addOptions(ExtrasOptions());
    parser.addOption(proxyCa);

    // parse() skips the first word as the program's name, so one is put in front; without it the
    // command itself would be lost. Unlike process(), parse() hands an error back instead of
    // ending the program.
    if (!parser.parse(QStringList{QStringLiteral("tavrix-cli")} + words))
        return fail(parser.errorText());

    o.json = parser.isSet(json);
    // From here on words holds only the plain words: the command at 0, then its addresses or
    // search text.
    words = parser.positionalArguments();
    // The rate, the proxy and its authority file are checked before the command is known. A bad
    // value is therefore refused even beside --help, and so is one given to a command that does
    // not take the option at all.
    if (parser.isSet(limitRate)) {
        const std::optional<qint64> rate = ParseByteRate(parser.value(limitRate));
        // No value means the text was refused. A rate of 0 is a valid answer and asks for no
        // limit, so the test is for the optional, not for the number.
        if (!rate)
            return fail(QCoreApplication::translate(
                            "CliArgs",
                            "--limit-rate takes bytes a second as 500K or 2M (at least 1K; 0 "
                            "for none), not %1")
                            .arg(parser.value(limitRate)));
        o.limitRate = *rate;
    }
    if (parser.isSet(proxy)) {
        o.proxy = parser.value(proxy).trimmed();
        QString cause;
        // The word none is kept as it is and never parsed as an address. The match is exact after
        // trimming, so None goes to ProxyOfSetting like other text. That call serves only as a
        // test here: its result is dropped, and the text is what the options carry.
        if (o.proxy != QLatin1String("none") &&
            !ProxyOfSetting({ProxySettings::Mode::Given, *o.proxy}, &cause))
            return fail(QCoreApplication::translate("CliArgs", "--proxy: %1").arg(cause));
    }
    if (parser.isSet(proxyCa)) {
        const QFileInfo file(parser.value(proxyCa));
        // Only the file's presence and readability are tested, not whether it holds certificates.
        if (!file.isFile() || !file.isReadable())
            return fail(QCoreApplication::translate("CliArgs", "--proxy-ca: cannot read %1")
                            .arg(parser.value(proxyCa)));
        // Kept as an absolute path, so it still names the same file if the working directory
        // changes later.
        o.proxyCa = file.absoluteFilePath();
    }
    // The options that belong to downloading, used below to refuse them elsewhere. Left out are
    // those another command may take as well, such as --entry and --cookies for check or
    // --limit-rate for resume; these are tested by name where they do not fit. A new option for
    // downloads alone belongs in this list, or check and history would accept it without a word.
    const bool jobOptions = parser.isSet(skip) || parser.isSet(quality) || parser.isSet(video) ||
                            parser.isSet(audio) || parser.isSet(normalize) ||
                            parser.isSet(noTags) || parser.isSet(to) || parser.isSet(connections) ||
                            parser.isSet(batch) || parser.isSet(items) || parser.isSet(jobs) ||
                            ExtrasOptionsSet(parser);
    o.clearQueue = parser.isSet(clear);
    // value(0) yields an empty string when no command was typed, so a lone --clear is refused here
    // too. This runs before --help is looked at.
    if (o.clearQueue && (words.value(0) != QLatin1String("queue") || parser.isSet(json)))
        return fail(
            QCoreApplication::translate("CliArgs", "--clear applies to tavrix-cli queue alone"));

    // When several of these are given, help wins over version and version over the format list.
    // Help and version ignore the remaining words, but the line must have passed the checks above.
    if (parser.isSet(help)) {
        o.command = CliCommand::Help;
        return result;
    }
    if (parser.isSet(version)) {
        o.command = CliCommand::Version;
        return result;
    }
    if (parser.isSet(listFormats)) {
        // --json is not among the job options, so it may stand beside --list-formats.
        if (!words.isEmpty() || jobOptions)
            return fail(QCoreApplication::translate(
                "CliArgs", "--list-formats takes no command and no job options"));
        o.command = CliCommand::ListFormats;
        return result;
    }

    if (words.isEmpty())
        return fail(QCoreApplication::translate("CliArgs", "no command given"));
    const QString command = words.first();
    // Worked out before the branch because the other commands need it as well: they refuse these
    // three once history has returned.
    const bool historyOptions =
        parser.isSet(forget) || parser.isSet(importArchive) || parser.isSet(exportArchive);
    if (command == QLatin1String("history")) {
        o.command = CliCommand::History;
        if (jobOptions || parser.isSet(entry) || parser.isSet(cookies) || parser.isSet(browser) ||
            parser.isSet(limitRate) || parser.isSet(proxy) || parser.isSet(proxyCa) ||
            parser.isSet(skip))
            return fail(QCoreApplication::translate(
                "CliArgs", "history takes no options but --forget, --import, "
                           "--export and --json"));
        // The command counts as a word: history one two makes three, and the message names two.
        if (words.size() > 2)
            return fail(
                QCoreApplication::translate("CliArgs", "unexpected argument: %1").arg(words.at(2)));
        // Each way of using history counts as one, and more than one is refused. A sum of 0 is
        // fine: it is the plain list.
        if (int(parser.isSet(forget)) + int(parser.isSet(importArchive)) +
                int(parser.isSet(exportArchive)) + int(words.size() > 1) >
            1)
            return fail(QCoreApplication::translate(
                "CliArgs", "history takes one of SEARCH, --forget, --import and "
                           "--export"));
        // value() gives an empty string for a missing word, and the parser does the same for an
        // option that was not set, so these four can be read without asking first.
        o.search = words.value(1);
        o.forget = parser.value(forget);
        o.importFile = parser.value(importArchive);
        o.exportFile = parser.value(exportArchive);
        // toLongLong() returns 0 for text that is no number and for one too large, so the single
        // comparison refuses abc, 0, -3 and an overflow alike.
        if (parser.isSet(forget) && o.forget != QLatin1String("all") &&
            (o.forget.isEmpty() || o.forget.toLongLong() <= 0))
            return fail(
                QCoreApplication::translate("CliArgs", "--forget takes an entry's number or all"));
        // An option may be set and still have an empty value, as in --import "". A lone dash is
        // not empty and passes.
        if ((parser.isSet(importArchive) && o.importFile.isEmpty()) ||
            (parser.isSet(exportArchive) && o.exportFile.isEmpty()))
            return fail(QCoreApplication::translate(
                "CliArgs", "--import and --export need a file (- for standard "
                           "output)"));
        return result;
    }
    if (historyOptions)
        return fail(QCoreApplication::translate(
            "CliArgs", "--forget, --import and --export are options of history"));
    o.skipDownloaded = parser.isSet(skip);
    if (command == QLatin1String("check"))
        o.command = CliCommand::Check;
    else if (command == QLatin1String("download"))
        o.command = CliCommand::Download;
    else if (command == QLatin1String("queue") || command == QLatin1String("resume")) {
        o.command = command == QLatin1String("queue") ? CliCommand::Queue : CliCommand::Resume;
        if (words.size() > 1)
            return fail(
                QCoreApplication::translate("CliArgs", "unexpected argument: %1").arg(words.at(1)));
        const bool others = (jobOptions && !parser.isSet(jobs)) || parser.isSet(entry) ||
                            parser.isSet(cookies) || parser.isSet(browser);
        // What resume accepts and queue does not, because queue starts no downloads.
        const bool resumeOnly = parser.isSet(jobs) || parser.isSet(limitRate) ||
                                parser.isSet(proxy) || parser.isSet(proxyCa);
        if (others || (o.command == CliCommand::Queue && resumeOnly))
            return fail(
                o.command == CliCommand::Queue
                    ? QCoreApplication::translate("CliArgs", "queue takes no options but --json")
                    : QCoreApplication::translate(
                          "CliArgs",
                          "resume takes no options but --jobs, --limit-rate, --proxy and "
                          "--json"));
        // parseRow with 5 lets 0 to 4 through, and the second test takes out 0. It has to come
        // second, since it reads what parseRow has just written. Without --jobs the field keeps
        // its default.
        if (parser.isSet(jobs) && (!parseRow(parser.value(jobs), 5, &o.jobs) || o.jobs < 1))
            return fail(
                QCoreApplication::translate("CliArgs", "--jobs takes a number from 1 to 4"));
        return result;
    } else
        return fail(QCoreApplication::translate("CliArgs", "unknown command: %1").arg(command));

    // Read before the address test below, because a batch file can stand in for an address on the
    // command line.
    if (o.command == CliCommand::Download && parser.isSet(batch)) {
        o.batchFile = parser.value(batch);
        if (o.batchFile.isEmpty())
            return fail(QCoreApplication::translate(
                "CliArgs", "--batch-file needs a file, or - for standard input"));
    }
    // With download --batch-file list.txt there is no second word, and the line is still complete.
    // The first address may be missing only in that case.
    if ((words.size() < 2 || words.at(1).isEmpty()) && o.batchFile.isEmpty())
        return fail(QCoreApplication::translate("CliArgs", "%1 needs the address of a watch page")
                        .arg(command));
    if (o.command == CliCommand::Check && words.size() > 2)
        return fail(
            QCoreApplication::translate("CliArgs", "unexpected argument: %1").arg(words.at(2)));
    o.urls = words.mid(1);
    // A null string equals an empty one in Qt, so this finds "" at whatever place it was typed,
    // for instance after a good first address or beside a batch file.
    if (o.urls.contains(QString()))
        return fail(QCoreApplication::translate("CliArgs", "an address is empty"));
    // Empty when the addresses come from a batch file alone.
    o.url = o.urls.value(0);

    // What yt-dlp reads the page with: for check and download alike.
    if (parser.isSet(entry) && !parseRow(parser.value(entry), 10000, &o.entry))
        return fail(QCoreApplication::translate("CliArgs",
                                                "--entry takes a video's number, counted from 0"));
    // Entry 0 is a valid choice, so the number alone cannot say whether the option was given. The
    // tests against --items and QueueMode further down rely on this flag.
    o.entryGiven = parser.isSet(entry);
    if (parser.isSet(cookies)) {
        const QFileInfo file(parser.value(cookies));
        if (parser.value(cookies).isEmpty() || !file.isFile() || !file.isReadable())
            return fail(QCoreApplication::translate("CliArgs",
                                                    "--cookies needs a readable cookies file: %1")
                            .arg(parser.value(cookies)));
        // Absolute, for the same reason as the authority file.
        o.cookies = file.absoluteFilePath();
    }
    if (parser.isSet(browser)) {
        o.browser = parser.value(browser);
        // The parser takes the next word as the value even if it looks like an option:
        // --cookies-from-browser --json would make --json the browser. The leading dash gives this
        // away.
        if (o.browser.isEmpty() || o.browser.startsWith(QLatin1Char('-')))
            return fail(QCoreApplication::translate(
                "CliArgs", "--cookies-from-browser needs a browser's name"));
    }

    // check ends here, after the entry, cookies and browser it shares with download. --limit-rate
    // is not among the job options, because resume takes it, so it is named separately.
    if (o.command == CliCommand::Check) {
        if (jobOptions || parser.isSet(limitRate))
            return fail(QCoreApplication::translate("CliArgs", "check takes no download options"));
        return result;
    }

    if (parser.isSet(video) && parser.isSet(audio))
        return fail(
            QCoreApplication::translate("CliArgs", "--video and --audio exclude each other"));
    // Sets the kind that the --normalize checks below depend on. With neither --audio nor --video,
    // kind and row keep the defaults of CliOptions.
    if (parser.isSet(audio)) {
        o.kind = DownloadKind::Audio;
        // The range is settled here, before AudioRow and PlanAudio are handed the row.
        if (!parseRow(parser.value(audio), kAudioRowCount, &o.row))
            return fail(QCoreApplication::translate("CliArgs", "--audio takes a row from 0 to %1")
                            .arg(kAudioRowCount - 1));
    } else if (parser.isSet(video)) {
        if (!parseRow(parser.value(video), kVideoRowCount, &o.row))
            return fail(QCoreApplication::translate("CliArgs", "--video takes a row from 0 to %1")
                            .arg(kVideoRowCount - 1));
    }
    o.normalize = parser.isSet(normalize);
    o.noTags = parser.isSet(noTags);
    // Runs even when --normalize was not given, so ParseNormalizeMode has to accept an empty mode,
    // or a plain download would be refused. The parsed mode serves the checks below only; the
    // options pass on the text.
    const std::optional<AudioOptions> mode = ParseNormalizeMode(o.normalizeMode);
    if (!mode)
        return fail(QCoreApplication::translate(
                        "CliArgs", "--normalize takes peak, loudness, loudness:LUFS (-30 to -5) or "
                                   "replaygain, not %1")
                        .arg(o.normalizeMode));
    // Must come before the three checks below. They read o.row as an audio row, and without
    // --audio it is a video row or the default.
    if (o.normalize && o.kind != DownloadKind::Audio)
        return fail(
            QCoreApplication::translate("CliArgs", "--normalize applies to the audio rows only"));
    // Peak is decided by the row's own normalizable mark, while the next two modes ask PlanAudio.
    if (o.normalize && mode->mode == AudioOptions::Mode::Peak && !AudioRow(o.row).normalizable)
        return fail(QCoreApplication::translate(
            "CliArgs", "--normalize applies to the MP3 and WAV audio rows (0-4) and the modern "
                       "rows (12-15) only"));
    // Makes a trial plan for this row and mode; a plan that comes back without normalize means the
    // row cannot take it. Going by the plan keeps this check in step with what PlanAudio decides,
    // with no second list of rows here.
    if (o.normalize && mode->mode == AudioOptions::Mode::Loudness &&
        !PlanAudio(o.row, true, *mode).normalize)
        return fail(QCoreApplication::translate(
            "CliArgs", "--normalize=loudness does not apply to the Original audio row: "
                       "its sound is kept as downloaded"));
    if (o.normalize && mode->mode == AudioOptions::Mode::ReplayGain &&
        !PlanAudio(o.row, true, *mode).normalize)
        return fail(QCoreApplication::translate(
            "CliArgs", "--normalize=replaygain applies to the MP3, FLAC, OGG, "
                       "Original audio and modern (12-15) rows only"));
    if (parser.isSet(quality)) {
        // Kept as typed: whether it is an index or a label is not decided here.
        o.quality = parser.value(quality);
        if (o.quality.isEmpty())
            return fail(
                QCoreApplication::translate("CliArgs", "--quality needs an index or a label"));
    }
    if (parser.isSet(to)) {
        // Only an empty name is refused; whether the folder exists is not tested here.
        o.folder = parser.value(to);
        if (o.folder.isEmpty())
            return fail(QCoreApplication::translate("CliArgs", "--to needs a folder"));
    }
    if (parser.isSet(items)) {
        o.items = parser.value(items);
        // Tests the form of the list alone. How many videos the page has is not known yet, so 0 is
        // passed and the selection itself is dropped. A blank list is refused because QueueMode
        // takes a non-empty text as the sign that --items was given.
        if (o.items.trimmed().isEmpty() || !SelectEntries(o.items, 0))
            return fail(QCoreApplication::translate(
                "CliArgs", "--items takes video numbers from 1, as in 1-5,8"));
        if (o.entryGiven)
            return fail(
                QCoreApplication::translate("CliArgs", "--items and --entry exclude each other"));
    }
    // The same range as for resume. A value above 0 also turns on QueueMode, so download URL
    // --jobs 1 is queued although it names one address.
    if (parser.isSet(jobs) && (!parseRow(parser.value(jobs), 5, &o.jobs) || o.jobs < 1))
        return fail(QCoreApplication::translate("CliArgs", "--jobs takes a number from 1 to 4"));
    // An empty cause means the extra options were read into o.extras.
    if (const QString cause = ReadExtrasOptions(parser, &o.extras); !cause.isEmpty())
        return fail(cause);
    // Has to follow the reading of addresses, batch file, items and jobs, since QueueMode looks at
    // all four. --entry 2 --jobs 1 is refused here as well.
    if (o.entryGiven && QueueMode(o))
        return fail(QCoreApplication::translate(
            "CliArgs", "--entry takes one address; --items chooses videos of a page"));
    // The limit is exclusive in parseRow, hence the added 1: with a maximum of 16, the text 16
    // passes and 17 fails. The last test removes 0, which parseRow lets through.
    if (parser.isSet(connections) &&
        (!parseRow(parser.value(connections), TransferOptions::kMaxConnections + 1,
                   &o.connections) ||
         o.connections < 1))
        return fail(
            QCoreApplication::translate("CliArgs", "--connections takes a number from 1 to %1")
                .arg(TransferOptions::kMaxConnections));
    return result;
}

// Judges by the options alone, so a single address is not queue mode here even if its page turns
// out to hold several videos. The command is tested first because resume can carry a jobs number
// too: resume --jobs 3 gives false.
bool QueueMode(const CliOptions &options) {
    return options.command == CliCommand::Download &&
           (options.urls.size() > 1 || !options.batchFile.isEmpty() || !options.items.isEmpty() ||
            options.jobs > 0);
}
