<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de" sourcelanguage="en">
<context>
    <name>Accessibility</name>
    <message>
        <source>%1: correct</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: missing</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>AddressIntake</name>
    <message numerus="yes">
        <source>STATUS: %n addresses added to the downloads</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>; %n more left out (at most %1 at a time)</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>; %n not an http or https address</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
</context>
<context>
    <name>CliArgs</name>
    <message>
        <source>Usage:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>check     lists the video&apos;s cleaned title and its qualities (index, label, address)
download  runs one job as the window does and prints the final file&apos;s path;
          several addresses, or a page of several videos, are queued and run a
          few at a time, one path printed per file
queue     lists the downloads an interrupted download left unfinished, and the
          failed ones with their cause; --clear removes them all
resume    continues them and tries the failed ones again
ytdlp     update: fetch yt-dlp&apos;s latest release, verify its signature and put it
          in use; status: which yt-dlp is used, from where, how old, last check
history   lists what was downloaded (SEARCH: in titles, pages, paths, ids);
          --forget an entry or all, --import or --export a yt-dlp archive file
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>  --quality N|LABEL  the quality by its index in the check list or by its label
                     (default: the first one)
  --video N          keep the video (row 0, the default) or convert it (rows 1-8)
  --audio N          extract the audio in the format of row N (0-15)
  --normalize        bring the audio to full scale (MP3 and WAV rows 0-4, rows 12-15)
  --normalize=loudness[:LUFS]
                     a linear gain to the loudness (default -14, -30 to -5) under
                     the true-peak ceiling of audio.cfg (default -1 dBTP); rows 0-10
  --normalize=replaygain
                     measure only and write ReplayGain tags (MP3, FLAC, OGG, 11)
  --no-tags          write no title, artist, date, page address or cover
  --to DIR           the target folder (default: the folder of the settings file)
  --connections N    at most N connections for a large download (1-16, default 4)
  --limit-rate RATE  at most RATE bytes a second over all downloads, yt-dlp&apos;s
                     included: 500K, 2M (K = 1024); 0 for none (default: the
                     limit-rate of transfer.cfg, else none)
  --skip-downloaded  skip a video whose file the history knows (the videos of a
                     page of several are skipped so by default)
  --proxy URL        every request, yt-dlp&apos;s included, through this proxy:
                     http://HOST:PORT or socks5://HOST:PORT; none for no proxy
                     (default: proxy.cfg&apos;s, else http_proxy, https_proxy, ...)
  --list-formats     print the video and audio rows with their numbers
  --json             print one JSON object on standard output
  --entry N          of a page with several videos, video N only (from 0)
  --items 1-5,8      of a page with several videos, these (from 1; default: all)
  --batch-file FILE  the addresses of FILE too, one a line (# starts a comment);
                     - reads them from standard input
  --jobs N           downloads at once (1-4, default 2)
  --cookies FILE     hand yt-dlp the cookies of FILE (Netscape cookies.txt)
  --cookies-from-browser NAME
                     hand yt-dlp the cookies of browser NAME (firefox, chrome, ...)
  --subs LANGS       keep the subtitles of these languages (en,de; all: every one),
                     embedded in MP4, M4V, MKV and WebM results, else beside
                     the file as Title.LANG.srt
  --auto-subs        automatic captions count where a language has no subtitles
  --subs-beside      write the subtitles beside the file, never embedded
  --subs-only        download only the subtitle files
  --split-chapters   one file per chapter, in a folder named after the title
  --section START-END
                     keep only that part ([[h:]m:]s, END may be end): 1:30-3:45
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Exit status: 0 done (every download), 1 a job failed, 2 usage error,
130 interrupted (143 terminated); an interrupted queue is kept for resume.
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--normalize= needs a mode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--limit-rate takes bytes a second as 500K or 2M (at least 1K; 0 for none), not %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--proxy: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--clear applies to tavrix-cli queue alone</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--list-formats takes no command and no job options</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no command given</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>history takes no options but --forget, --import, --export and --json</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>unexpected argument: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>history takes one of SEARCH, --forget, --import and --export</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--forget takes an entry&apos;s number or all</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--import and --export need a file (- for standard output)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--forget, --import and --export are options of history</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>queue takes no options but --json</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>resume takes no options but --jobs, --limit-rate, --proxy and --json</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--jobs takes a number from 1 to 4</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>unknown command: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--batch-file needs a file, or - for standard input</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 needs the address of a watch page</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>an address is empty</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--entry takes a video&apos;s number, counted from 0</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--cookies needs a readable cookies file: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--cookies-from-browser needs a browser&apos;s name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>check takes no download options</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--video and --audio exclude each other</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--audio takes a row from 0 to %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--video takes a row from 0 to %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--normalize takes peak, loudness, loudness:LUFS (-30 to -5) or replaygain, not %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--normalize applies to the audio rows only</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--normalize applies to the MP3 and WAV audio rows (0-4) and the modern rows (12-15) only</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--normalize=loudness does not apply to the Original audio row: its sound is kept as downloaded</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--normalize=replaygain applies to the MP3, FLAC, OGG, Original audio and modern (12-15) rows only</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--quality needs an index or a label</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--to needs a folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--items takes video numbers from 1, as in 1-5,8</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--items and --entry exclude each other</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--entry takes one address; --items chooses videos of a page</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--connections takes a number from 1 to %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CliDownload</name>
    <message>
        <source>tavrix-cli: the target folder does not exist: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>tavrix-cli: the page offers no quality %1; it offers: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the page gives no title to name the file by</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CliExtras</name>
    <message>
        <source>--subs takes language codes, as in en,de, or all</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--section takes START-END, each [[h:]m:]s, END also end, START before END, as in 1:30-3:45</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--split-chapters and --subs-only exclude each other</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--auto-subs, --subs-beside and --subs-only need --subs LANGS</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CliHistory</name>
    <message>
        <source>cannot write the history</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>tavrix-cli: %n entries forgotten</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>the history has no entry %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot read %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>tavrix-cli: %n videos imported</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>cannot write %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CliJob</name>
    <message>
        <source>tavrix-cli: warning: %1; downloads are not recorded</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>tavrix-cli: warning: %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CliOutput</name>
    <message>
        <source>Video (--video N):</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Audio only (--audio N):</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CliQueue</name>
    <message>
        <source>tavrix-cli: cannot read the batch file %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>tavrix-cli: waiting for another Tavrix job to end ...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>tavrix-cli: waiting for another tavrix-cli queue to end ...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot lock %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>tavrix-cli: the batch file holds no address</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>the page holds %n videos, none of them numbered %1</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>tavrix-cli: failed: %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>tavrix-cli: trying again: %1 (it failed: %2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>tavrix-cli: nothing to resume</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>tavrix-cli: %1 removed from the queue</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>tavrix-cli: %1 of %2 downloaded</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>; failed: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>; %1 left for tavrix-cli resume</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> (%1 bytes kept)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CliYtdlp</name>
    <message>
        <source>never</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>yt-dlp in use: none (%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>yt-dlp in use: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>from: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>version: %1, %2 days old</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>version: unknown (--version named none)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>updated: yt-dlp %1 from %2, %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>last check: %1%2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>tavrix-cli: yt-dlp not updated: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>tavrix-cli: ytdlp takes one of: update, status</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DownloadNotices</name>
    <message>
        <source>Saved: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Download failed: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1 download finished</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%n downloads finished</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>, %n failed</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
</context>
<context>
    <name>DownloadOptions</name>
    <message>
        <source>&amp;Automatic captions where a language has no subtitles</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Subtitles &amp;beside the file, not embedded</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Subtitles &amp;only, no video or sound</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Embed chapters</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>One &amp;file per chapter, in a folder named after the title</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>none; en, de; or all</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Subtitle languages</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Language codes separated by commas, or all; empty for no subtitles</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the whole video; 1:30-3:45; 45:00-end</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Section</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Subtitle languages:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sec&amp;tion:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Write language codes separated by commas (en, de), or all</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Write START-END, each [[h:]m:]s, as in 1:30-3:45; END may be end</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Empty for the whole video</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>EngineText</name>
    <message>
        <source>% Downloading file...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>% Extracting Audio...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>% Converting Video Format...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>% Normalizing audio...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>STATUS: Normalizando</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>STATUS : No Video Found...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Step%1/%2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FailureText</name>
    <message>
        <source>STATUS: ERROR DOWNLOADING. Press CANCEL and CHECK URL Again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>STATUS: ERROR: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>STATUS: Saved in %1 (download folder: %2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>failure: the page at %1 is not a watch page (it links to no video of the site), so there is nothing to download from it.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>InputText</name>
    <message>
        <source>No download folder is given.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>STATUS: Ready to Download ...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No video Found</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>STATUS: No videos Found...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>(no title)</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>The page holds %n videos; the qualities are those of video %1:</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>%1 already exists.
Do you want to replace it?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot save the log as %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The user&apos;s guide %1 was found neither beside the program (%2) nor in the data folders (tavrix/%1).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No program to show PDF files could be started. The user&apos;s guide is %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No web browser could be started. The donation page is %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1. YouTube URL:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>STATUS: Download Cancelled...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>STATUS: READY</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&quot;%1&quot; is neither &quot;%2&quot; nor &quot;%3&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not one of the formats</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>STATUS: Errors. See Red markers and correct ...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no quality entry is selected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>STATUS: Starting Download ...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Empezamos ...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>STATUS: No video is ticked in the list</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>STATUS: %n videos added to the downloads</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>STATUS: Only http and https addresses can be checked</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CHECKING URL, PLEASE WAIT...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Check Url</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>2. Title:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>3. Select Download Quality:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>4. Select Download Format:     (Video or Audio only)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Video </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Audio only </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Video File Options</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Video Convert</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Audio Output Options</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Format</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Normalize Audio (Only MP3 and WAV files)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>5. Download to:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select Dir</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Step 1/4</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show log</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>6. Progress Download::</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Download</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You can make a donation if you would like to support our work. Thanks!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Help</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Check this video</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add ticked</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add all</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save log</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Title</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quality</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Checking the address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Donate</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Log</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Videos on the page</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hide log</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>STATUS: Saved: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>an unexpected failure</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>STATUS: ERROR</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Saved: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The folder %1 was removed during the download, so the file was kept as %2.
Make the folder again and move the file there?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot create the folder %1; the file stays as %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 MB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>waiting</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>checking</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>downloading %1 %</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>converting %1 %</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>done</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cancelled, %1 kept</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cancelled</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>paused, %1 kept</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>paused</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>first quality</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 to %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The queue could not be saved: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No program to open the file could be started. The file is %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove &quot;%1&quot;?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>It is stopped, and what it has fetched is deleted.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The %1 fetched so far are deleted.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A download is running.</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%n downloads are running.</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>Stop and close?
What they have fetched is kept: they wait in the list, paused, and continue when resumed at the next start.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The settings could not be written to %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Download options...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Download options</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>NormalizeMenu</name>
    <message>
        <source>Peak to full scale (MP3 and WAV)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Loudness -14 LUFS (streaming services)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Loudness -16 LUFS</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Loudness -18 LUFS</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Loudness -23 LUFS (broadcast)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ReplayGain tags only (samples unchanged)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Normalize mode: %1 (right-click to change)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot write %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Write tags (title, artist, date, page)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QueueModel</name>
    <message>
        <source>%1 %</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Title</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Format</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>State</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Progress</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cause</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QueuePanel</name>
    <message>
        <source>&amp;Downloads:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Downloads</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel item</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Retry</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Resume</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show in folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Resume all</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clear finished</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SettingsDialog</name>
    <message>
        <source>Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connections per download</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Connections per download:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Downloads at once</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Downloads at once:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Speed limit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>none (for example 500K or 2M)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Speed &amp;limit (bytes a second):</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Proxy</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the environment&apos;s (or http://HOST:PORT, socks5://..., none)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Proxy:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Normalise mode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Peak to full scale</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Loudness</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ReplayGain tags only</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Normalise mode:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Target loudness in LUFS</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Target loudness (LUFS):</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>True-peak ceiling in dBTP</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>C&amp;eiling (dBTP):</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Write tags and cover</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tags and cover</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cookies file for yt-dlp</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Coo&amp;kies file:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Browser yt-dlp takes cookies from</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cookies from &amp;browser:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Keep yt-dlp c&amp;urrent (a verified update once a day)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Keep yt-dlp current</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Language</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The desktop&apos;s language</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A change of language applies at the next start.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lan&amp;guage:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Problem</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The speed limit is written as 500K or 2M (at least 1K), or left empty.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Proxy: </source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ShowInFolder</name>
    <message>
        <source>No file manager could be started. The file is %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>UpdateNotice</name>
    <message>
        <source>Version %1       Date:%2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do you want to go to download page ? </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New Update Avaiable</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>YtdlpUpdateControl</name>
    <message>
        <source>Update yt-dlp</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fetch yt-dlp&apos;s latest release, check its signature and use it</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>yt-dlp not updated: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>yt-dlp %1 is installed and in use.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>yt-dlp is up to date: %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>yt-dlp was not updated: %1.

The yt-dlp in use is unchanged.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>tavrix</name>
    <message numerus="yes">
        <source>tavrix: %n argument(s) left out: only http and https addresses, at most %1 at a time</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
</context>
<context>
    <name>tavrix-cli</name>
    <message>
        <source>Try &apos;tavrix-cli --help&apos; for more information.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
