<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de" sourcelanguage="en">
<context>
    <name>Accessibility</name>
    <message>
        <source>%1: correct</source>
        <translation>%1: korrekt</translation>
    </message>
    <message>
        <source>%1: missing</source>
        <translation>%1: fehlt</translation>
    </message>
</context>
<context>
    <name>AddressIntake</name>
    <message numerus="yes">
        <source>STATUS: %n addresses added to the downloads</source>
        <translation>
            <numerusform>STATUS: %n Adresse zu den Downloads hinzugefügt</numerusform>
            <numerusform>STATUS: %n Adressen zu den Downloads hinzugefügt</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>; %n more left out (at most %1 at a time)</source>
        <translation>
            <numerusform>; %n weitere ausgelassen (höchstens %1 auf einmal)</numerusform>
            <numerusform>; %n weitere ausgelassen (höchstens %1 auf einmal)</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>; %n not an http or https address</source>
        <translation>
            <numerusform>; %n keine http- oder https-Adresse</numerusform>
            <numerusform>; %n keine http- oder https-Adressen</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>CliArgs</name>
    <message>
        <source>Usage:</source>
        <translation>Aufruf:</translation>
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
        <translation>check     zeigt den bereinigten Titel des Videos und seine Qualitäten (Nummer,
          Bezeichnung, Adresse)
download  führt einen Auftrag aus wie das Fenster und gibt den Pfad der fertigen
          Datei aus; mehrere Adressen oder eine Seite mit mehreren Videos kommen
          in eine Warteschlange und laufen zu mehreren, ein Pfad je Datei
queue     zeigt die Downloads, die ein unterbrochener Download unfertig ließ,
          und die fehlgeschlagenen mit ihrem Grund; --clear entfernt sie alle
resume    setzt sie fort und versucht die fehlgeschlagenen erneut
ytdlp     update: holt die neueste Version von yt-dlp, prüft ihre Signatur und
          nimmt sie in Gebrauch; status: welches yt-dlp benutzt wird, woher, wie
          alt, letzte Prüfung
history   zeigt, was heruntergeladen wurde (SUCHE: in Titeln, Seiten, Pfaden,
          IDs); --forget einen Eintrag oder all, --import oder --export eine
          Archivdatei von yt-dlp
</translation>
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
        <translation>  --quality N|LABEL  die Qualität nach ihrer Nummer in der Liste von check oder
                     nach ihrer Bezeichnung (Vorgabe: die erste)
  --video N          das Video behalten (Zeile 0, die Vorgabe) oder umwandeln
                     (Zeilen 1-8)
  --audio N          den Ton im Format der Zeile N herauslösen (0-15)
  --normalize        den Ton auf Vollaussteuerung bringen (MP3- und WAV-Zeilen
                     0-4, Zeilen 12-15)
  --normalize=loudness[:LUFS]
                     eine lineare Verstärkung auf die Lautheit (Vorgabe -14, -30
                     bis -5) unter der True-Peak-Grenze von audio.cfg (Vorgabe
                     -1 dBTP); Zeilen 0-10
  --normalize=replaygain
                     nur messen und ReplayGain-Tags schreiben (MP3, FLAC, OGG,
                     11)
  --no-tags          weder Titel noch Interpret, Datum, Seitenadresse oder Cover
                     schreiben
  --to DIR           der Zielordner (Vorgabe: der Ordner der Einstellungsdatei)
  --connections N    höchstens N Verbindungen für einen großen Download (1-16,
                     Vorgabe 4)
  --limit-rate RATE  höchstens RATE Bytes pro Sekunde über alle Downloads, die
                     von yt-dlp eingeschlossen: 500K, 2M (K = 1024); 0 für keine
                     Grenze (Vorgabe: limit-rate aus transfer.cfg, sonst keine)
  --skip-downloaded  ein Video überspringen, dessen Datei der Verlauf kennt (die
                     Videos einer Seite mit mehreren werden ohnehin
                     übersprungen)
  --proxy URL        jede Anfrage, auch die von yt-dlp, über diesen Proxy:
                     http://HOST:PORT oder socks5://HOST:PORT; none für keinen
                     (Vorgabe: der aus proxy.cfg, sonst http_proxy, https_proxy,
                     ...)
  --list-formats     die Video- und Audiozeilen mit ihren Nummern ausgeben
  --json             ein JSON-Objekt auf der Standardausgabe ausgeben
  --entry N          von einer Seite mit mehreren Videos nur Video N (ab 0)
  --items 1-5,8      von einer Seite mit mehreren Videos diese (ab 1; Vorgabe:
                     alle)
  --batch-file FILE  auch die Adressen aus FILE, eine pro Zeile (# beginnt einen
                     Kommentar); - liest sie von der Standardeingabe
  --jobs N           Downloads gleichzeitig (1-4, Vorgabe 2)
  --cookies FILE     yt-dlp die Cookies aus FILE geben (Netscape cookies.txt)
  --cookies-from-browser NAME
                     yt-dlp die Cookies des Browsers NAME geben (firefox,
                     chrome, ...)
  --subs LANGS       die Untertitel dieser Sprachen behalten (en,de; all: alle),
                     eingebettet in MP4-, M4V-, MKV- und WebM-Ergebnisse, sonst
                     neben der Datei als Titel.SPRACHE.srt
  --auto-subs        automatische Untertitel zählen, wo eine Sprache keine hat
  --subs-beside      die Untertitel neben die Datei schreiben, nie einbetten
  --subs-only        nur die Untertiteldateien herunterladen
  --split-chapters   eine Datei pro Kapitel, in einem Ordner mit dem Namen des
                     Titels
  --section START-END
                     nur diesen Teil behalten ([[h:]m:]s, END darf end sein):
                     1:30-3:45
</translation>
    </message>
    <message>
        <source>Exit status: 0 done (every download), 1 a job failed, 2 usage error,
130 interrupted (143 terminated); an interrupted queue is kept for resume.
</source>
        <translation>Rückgabewert: 0 fertig (jeder Download), 1 ein Auftrag schlug fehl, 2 falscher
Aufruf, 130 unterbrochen (143 beendet); eine unterbrochene Warteschlange bleibt
für resume erhalten.
</translation>
    </message>
    <message>
        <source>--normalize= needs a mode</source>
        <translation>--normalize= braucht einen Modus</translation>
    </message>
    <message>
        <source>--limit-rate takes bytes a second as 500K or 2M (at least 1K; 0 for none), not %1</source>
        <translation>--limit-rate nimmt Bytes pro Sekunde wie 500K oder 2M (mindestens 1K; 0 für keine Grenze), nicht %1</translation>
    </message>
    <message>
        <source>--proxy: %1</source>
        <translation>--proxy: %1</translation>
    </message>
    <message>
        <source>--clear applies to tavrix-cli queue alone</source>
        <translation>--clear gilt nur für tavrix-cli queue</translation>
    </message>
    <message>
        <source>--list-formats takes no command and no job options</source>
        <translation>--list-formats nimmt keinen Befehl und keine Auftragsoptionen</translation>
    </message>
    <message>
        <source>no command given</source>
        <translation>kein Befehl angegeben</translation>
    </message>
    <message>
        <source>history takes no options but --forget, --import, --export and --json</source>
        <translation>history nimmt nur die Optionen --forget, --import, --export und --json</translation>
    </message>
    <message>
        <source>unexpected argument: %1</source>
        <translation>unerwartetes Argument: %1</translation>
    </message>
    <message>
        <source>history takes one of SEARCH, --forget, --import and --export</source>
        <translation>history nimmt nur eines von SUCHE, --forget, --import und --export</translation>
    </message>
    <message>
        <source>--forget takes an entry&apos;s number or all</source>
        <translation>--forget nimmt die Nummer eines Eintrags oder all</translation>
    </message>
    <message>
        <source>--import and --export need a file (- for standard output)</source>
        <translation>--import und --export brauchen eine Datei (- für die Standardausgabe)</translation>
    </message>
    <message>
        <source>--forget, --import and --export are options of history</source>
        <translation>--forget, --import und --export sind Optionen von history</translation>
    </message>
    <message>
        <source>queue takes no options but --json</source>
        <translation>queue nimmt nur die Option --json</translation>
    </message>
    <message>
        <source>resume takes no options but --jobs, --limit-rate, --proxy and --json</source>
        <translation>resume nimmt nur die Optionen --jobs, --limit-rate, --proxy und --json</translation>
    </message>
    <message>
        <source>--jobs takes a number from 1 to 4</source>
        <translation>--jobs nimmt eine Zahl von 1 bis 4</translation>
    </message>
    <message>
        <source>unknown command: %1</source>
        <translation>unbekannter Befehl: %1</translation>
    </message>
    <message>
        <source>--batch-file needs a file, or - for standard input</source>
        <translation>--batch-file braucht eine Datei oder - für die Standardeingabe</translation>
    </message>
    <message>
        <source>%1 needs the address of a watch page</source>
        <translation>%1 braucht die Adresse einer Videoseite</translation>
    </message>
    <message>
        <source>an address is empty</source>
        <translation>eine Adresse ist leer</translation>
    </message>
    <message>
        <source>--entry takes a video&apos;s number, counted from 0</source>
        <translation>--entry nimmt die Nummer eines Videos, ab 0 gezählt</translation>
    </message>
    <message>
        <source>--cookies needs a readable cookies file: %1</source>
        <translation>--cookies braucht eine lesbare Cookie-Datei: %1</translation>
    </message>
    <message>
        <source>--cookies-from-browser needs a browser&apos;s name</source>
        <translation>--cookies-from-browser braucht den Namen eines Browsers</translation>
    </message>
    <message>
        <source>check takes no download options</source>
        <translation>check nimmt keine Download-Optionen</translation>
    </message>
    <message>
        <source>--video and --audio exclude each other</source>
        <translation>--video und --audio schließen einander aus</translation>
    </message>
    <message>
        <source>--audio takes a row from 0 to %1</source>
        <translation>--audio nimmt eine Zeile von 0 bis %1</translation>
    </message>
    <message>
        <source>--video takes a row from 0 to %1</source>
        <translation>--video nimmt eine Zeile von 0 bis %1</translation>
    </message>
    <message>
        <source>--normalize takes peak, loudness, loudness:LUFS (-30 to -5) or replaygain, not %1</source>
        <translation>--normalize nimmt peak, loudness, loudness:LUFS (-30 bis -5) oder replaygain, nicht %1</translation>
    </message>
    <message>
        <source>--normalize applies to the audio rows only</source>
        <translation>--normalize gilt nur für die Audiozeilen</translation>
    </message>
    <message>
        <source>--normalize applies to the MP3 and WAV audio rows (0-4) and the modern rows (12-15) only</source>
        <translation>--normalize gilt nur für die MP3- und WAV-Zeilen (0-4) und die modernen Zeilen (12-15)</translation>
    </message>
    <message>
        <source>--normalize=loudness does not apply to the Original audio row: its sound is kept as downloaded</source>
        <translation>--normalize=loudness gilt nicht für die Zeile „Original audio“: ihr Ton bleibt, wie er heruntergeladen wurde</translation>
    </message>
    <message>
        <source>--normalize=replaygain applies to the MP3, FLAC, OGG, Original audio and modern (12-15) rows only</source>
        <translation>--normalize=replaygain gilt nur für die Zeilen MP3, FLAC, OGG, Original audio und die modernen (12-15)</translation>
    </message>
    <message>
        <source>--quality needs an index or a label</source>
        <translation>--quality braucht eine Nummer oder eine Bezeichnung</translation>
    </message>
    <message>
        <source>--to needs a folder</source>
        <translation>--to braucht einen Ordner</translation>
    </message>
    <message>
        <source>--items takes video numbers from 1, as in 1-5,8</source>
        <translation>--items nimmt Videonummern ab 1, etwa 1-5,8</translation>
    </message>
    <message>
        <source>--items and --entry exclude each other</source>
        <translation>--items und --entry schließen einander aus</translation>
    </message>
    <message>
        <source>--entry takes one address; --items chooses videos of a page</source>
        <translation>--entry nimmt eine einzige Adresse; --items wählt Videos einer Seite</translation>
    </message>
    <message>
        <source>--connections takes a number from 1 to %1</source>
        <translation>--connections nimmt eine Zahl von 1 bis %1</translation>
    </message>
    <message>
        <source>  --sponsor-segments mark|cut
                     of a YouTube video, the parts SponsorBlock&apos;s viewers marked:
                     as chapters, or cut out
  --sponsor-categories LIST
                     which (default sponsor,selfpromo,interaction; also intro,
                     outro, preview, music_offtopic, filler; or all)
  --sponsor-api URL  the segment list (default https://sponsor.ajay.app)
</source>
        <translation>  --sponsor-segments mark|cut
                     bei einem YouTube-Video die von SponsorBlocks Zuschauern
                     markierten Teile: als Kapitel oder herausgeschnitten
  --sponsor-categories LIST
                     welche (Standard sponsor,selfpromo,interaction; auch intro,
                     outro, preview, music_offtopic, filler; oder all)
  --sponsor-api URL  die Segmentliste (Standard https://sponsor.ajay.app)
</translation>
    </message>
    <message>
        <source>  --proxy-ca FILE    a proxy may be https://HOST:PORT too (TLS to the proxy):
                     trust the PEM authorities of FILE for its certificate,
                     besides the system&apos;s (default: ca-file of proxy.cfg)
</source>
        <translation>  --proxy-ca FILE    ein Proxy kann auch https://HOST:PORT sein (TLS zum Proxy):
                     seinem Zertifikat die PEM-Zertifizierungsstellen aus FILE
                     zusätzlich zu denen des Systems vertrauen (Standard:
                     ca-file aus proxy.cfg)
</translation>
    </message>
    <message>
        <source>--proxy-ca: cannot read %1</source>
        <translation>--proxy-ca: %1 kann nicht gelesen werden</translation>
    </message>
</context>
<context>
    <name>CliDownload</name>
    <message>
        <source>tavrix-cli: the target folder does not exist: %1</source>
        <translation>tavrix-cli: der Zielordner existiert nicht: %1</translation>
    </message>
    <message>
        <source>tavrix-cli: the page offers no quality %1; it offers: %2</source>
        <translation>tavrix-cli: die Seite bietet keine Qualität %1 an; sie bietet: %2</translation>
    </message>
    <message>
        <source>the page gives no title to name the file by</source>
        <translation>die Seite nennt keinen Titel, nach dem die Datei benannt werden könnte</translation>
    </message>
</context>
<context>
    <name>CliExtras</name>
    <message>
        <source>--subs takes language codes, as in en,de, or all</source>
        <translation>--subs nimmt Sprachkürzel wie en,de oder all</translation>
    </message>
    <message>
        <source>--section takes START-END, each [[h:]m:]s, END also end, START before END, as in 1:30-3:45</source>
        <translation>--section nimmt START-ENDE, jeweils [[h:]m:]s, ENDE auch end, START vor ENDE, etwa 1:30-3:45</translation>
    </message>
    <message>
        <source>--split-chapters and --subs-only exclude each other</source>
        <translation>--split-chapters und --subs-only schließen einander aus</translation>
    </message>
    <message>
        <source>--auto-subs, --subs-beside and --subs-only need --subs LANGS</source>
        <translation>--auto-subs, --subs-beside und --subs-only brauchen --subs SPRACHEN</translation>
    </message>
</context>
<context>
    <name>CliHistory</name>
    <message>
        <source>cannot write the history</source>
        <translation>der Verlauf kann nicht geschrieben werden</translation>
    </message>
    <message numerus="yes">
        <source>tavrix-cli: %n entries forgotten</source>
        <translation>
            <numerusform>tavrix-cli: %n Eintrag vergessen</numerusform>
            <numerusform>tavrix-cli: %n Einträge vergessen</numerusform>
        </translation>
    </message>
    <message>
        <source>the history has no entry %1</source>
        <translation>der Verlauf hat keinen Eintrag %1</translation>
    </message>
    <message>
        <source>cannot read %1: %2</source>
        <translation>%1 kann nicht gelesen werden: %2</translation>
    </message>
    <message numerus="yes">
        <source>tavrix-cli: %n videos imported</source>
        <translation>
            <numerusform>tavrix-cli: %n Video importiert</numerusform>
            <numerusform>tavrix-cli: %n Videos importiert</numerusform>
        </translation>
    </message>
    <message>
        <source>cannot write %1: %2</source>
        <translation>%1 kann nicht geschrieben werden: %2</translation>
    </message>
</context>
<context>
    <name>CliJob</name>
    <message>
        <source>tavrix-cli: warning: %1; downloads are not recorded</source>
        <translation>tavrix-cli: Warnung: %1; Downloads werden nicht aufgezeichnet</translation>
    </message>
    <message>
        <source>tavrix-cli: warning: %1</source>
        <translation>tavrix-cli: Warnung: %1</translation>
    </message>
</context>
<context>
    <name>CliOutput</name>
    <message>
        <source>Video (--video N):</source>
        <translation>Video (--video N):</translation>
    </message>
    <message>
        <source>Audio only (--audio N):</source>
        <translation>Nur Audio (--audio N):</translation>
    </message>
</context>
<context>
    <name>CliQueue</name>
    <message>
        <source>tavrix-cli: cannot read the batch file %1: %2</source>
        <translation>tavrix-cli: die Adressdatei %1 kann nicht gelesen werden: %2</translation>
    </message>
    <message>
        <source>tavrix-cli: waiting for another Tavrix job to end ...</source>
        <translation>tavrix-cli: warte auf das Ende eines anderen Tavrix-Auftrags ...</translation>
    </message>
    <message>
        <source>tavrix-cli: waiting for another tavrix-cli queue to end ...</source>
        <translation>tavrix-cli: warte auf das Ende einer anderen tavrix-cli-Warteschlange ...</translation>
    </message>
    <message>
        <source>cannot lock %1: %2</source>
        <translation>%1 kann nicht gesperrt werden: %2</translation>
    </message>
    <message>
        <source>tavrix-cli: the batch file holds no address</source>
        <translation>tavrix-cli: die Adressdatei enthält keine Adresse</translation>
    </message>
    <message numerus="yes">
        <source>the page holds %n videos, none of them numbered %1</source>
        <translation>
            <numerusform>die Seite enthält %n Video, keines davon mit der Nummer %1</numerusform>
            <numerusform>die Seite enthält %n Videos, keines davon mit der Nummer %1</numerusform>
        </translation>
    </message>
    <message>
        <source>tavrix-cli: failed: %1: %2</source>
        <translation>tavrix-cli: fehlgeschlagen: %1: %2</translation>
    </message>
    <message>
        <source>tavrix-cli: trying again: %1 (it failed: %2)</source>
        <translation>tavrix-cli: neuer Versuch: %1 (fehlgeschlagen: %2)</translation>
    </message>
    <message>
        <source>tavrix-cli: nothing to resume</source>
        <translation>tavrix-cli: nichts fortzusetzen</translation>
    </message>
    <message>
        <source>tavrix-cli: %1 removed from the queue</source>
        <translation>tavrix-cli: %1 aus der Warteschlange entfernt</translation>
    </message>
    <message>
        <source>tavrix-cli: %1 of %2 downloaded</source>
        <translation>tavrix-cli: %1 von %2 heruntergeladen</translation>
    </message>
    <message>
        <source>; failed: %1</source>
        <translation>; fehlgeschlagen: %1</translation>
    </message>
    <message>
        <source>; %1 left for tavrix-cli resume</source>
        <translation>; %1 bleiben für tavrix-cli resume</translation>
    </message>
    <message>
        <source> (%1 bytes kept)</source>
        <translation> (%1 Bytes aufbewahrt)</translation>
    </message>
    <message>
        <source>unknown error</source>
        <translation>unbekannter Fehler</translation>
    </message>
    <message>
        <source>tavrix-cli: warning: %1</source>
        <translation>tavrix-cli: Warnung: %1</translation>
    </message>
</context>
<context>
    <name>CliYtdlp</name>
    <message>
        <source>never</source>
        <translation>nie</translation>
    </message>
    <message>
        <source>yt-dlp in use: none (%1)</source>
        <translation>yt-dlp in Gebrauch: keines (%1)</translation>
    </message>
    <message>
        <source>yt-dlp in use: %1</source>
        <translation>yt-dlp in Gebrauch: %1</translation>
    </message>
    <message>
        <source>from: %1</source>
        <translation>Herkunft: %1</translation>
    </message>
    <message>
        <source>version: %1, %2 days old</source>
        <translation>Version: %1, %2 Tage alt</translation>
    </message>
    <message>
        <source>version: unknown (--version named none)</source>
        <translation>Version: unbekannt (--version nannte keine)</translation>
    </message>
    <message>
        <source>updated: yt-dlp %1 from %2, %3</source>
        <translation>aktualisiert: yt-dlp %1 von %2, %3</translation>
    </message>
    <message>
        <source>last check: %1%2</source>
        <translation>letzte Prüfung: %1%2</translation>
    </message>
    <message>
        <source>tavrix-cli: yt-dlp not updated: %1</source>
        <translation>tavrix-cli: yt-dlp nicht aktualisiert: %1</translation>
    </message>
    <message>
        <source>tavrix-cli: ytdlp takes one of: update, status</source>
        <translation>tavrix-cli: ytdlp nimmt eines von: update, status</translation>
    </message>
</context>
<context>
    <name>DownloadNotices</name>
    <message>
        <source>Saved: %1</source>
        <translation>Gespeichert: %1</translation>
    </message>
    <message>
        <source>Download failed: %1</source>
        <translation>Download fehlgeschlagen: %1</translation>
    </message>
    <message>
        <source>1 download finished</source>
        <translation>1 Download abgeschlossen</translation>
    </message>
    <message numerus="yes">
        <source>%n downloads finished</source>
        <translation>
            <numerusform>%n Download abgeschlossen</numerusform>
            <numerusform>%n Downloads abgeschlossen</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>, %n failed</source>
        <translation>
            <numerusform>, %n fehlgeschlagen</numerusform>
            <numerusform>, %n fehlgeschlagen</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>DownloadOptions</name>
    <message>
        <source>&amp;Automatic captions where a language has no subtitles</source>
        <translation>&amp;Automatische Untertitel, wo eine Sprache keine Untertitel hat</translation>
    </message>
    <message>
        <source>Subtitles &amp;beside the file, not embedded</source>
        <translation>Untertitel ne&amp;ben der Datei, nicht eingebettet</translation>
    </message>
    <message>
        <source>Subtitles &amp;only, no video or sound</source>
        <translation>&amp;Nur Untertitel, kein Bild und kein Ton</translation>
    </message>
    <message>
        <source>&amp;Embed chapters</source>
        <translation>Kapitel &amp;einbetten</translation>
    </message>
    <message>
        <source>One &amp;file per chapter, in a folder named after the title</source>
        <translation>Eine &amp;Datei pro Kapitel, in einem Ordner mit dem Namen des Titels</translation>
    </message>
    <message>
        <source>none; en, de; or all</source>
        <translation>keine; en, de; oder all</translation>
    </message>
    <message>
        <source>Subtitle languages</source>
        <translation>Untertitelsprachen</translation>
    </message>
    <message>
        <source>Language codes separated by commas, or all; empty for no subtitles</source>
        <translation>Sprachkürzel durch Kommas getrennt, oder all; leer für keine Untertitel</translation>
    </message>
    <message>
        <source>the whole video; 1:30-3:45; 45:00-end</source>
        <translation>das ganze Video; 1:30-3:45; 45:00-end</translation>
    </message>
    <message>
        <source>Section</source>
        <translation>Abschnitt</translation>
    </message>
    <message>
        <source>&amp;Subtitle languages:</source>
        <translation>&amp;Untertitelsprachen:</translation>
    </message>
    <message>
        <source>Sec&amp;tion:</source>
        <translation>Ab&amp;schnitt:</translation>
    </message>
    <message>
        <source>Write language codes separated by commas (en, de), or all</source>
        <translation>Sprachkürzel durch Kommas getrennt schreiben (en, de), oder all</translation>
    </message>
    <message>
        <source>Write START-END, each [[h:]m:]s, as in 1:30-3:45; END may be end</source>
        <translation>START-ENDE schreiben, jeweils [[h:]m:]s, etwa 1:30-3:45; ENDE darf end sein</translation>
    </message>
    <message>
        <source>Empty for the whole video</source>
        <translation>Leer für das ganze Video</translation>
    </message>
    <message>
        <source>Left as they are</source>
        <translation>Unverändert lassen</translation>
    </message>
    <message>
        <source>Marked as chapters</source>
        <translation>Als Kapitel markieren</translation>
    </message>
    <message>
        <source>Cut out</source>
        <translation>Herausschneiden</translation>
    </message>
    <message>
        <source>Sponsor segments</source>
        <translation>Sponsorsegmente</translation>
    </message>
    <message>
        <source>Parts of a YouTube video that SponsorBlock&apos;s viewers marked, asked of its segment list when chosen</source>
        <translation>Teile eines YouTube-Videos, die SponsorBlocks Zuschauer markiert haben; bei Auswahl von dessen Segmentliste abgefragt</translation>
    </message>
    <message>
        <source>Sponsor segment categories</source>
        <translation>Kategorien der Sponsorsegmente</translation>
    </message>
    <message>
        <source>S&amp;ponsor segments:</source>
        <translation>S&amp;ponsorsegmente:</translation>
    </message>
    <message>
        <source>Se&amp;gment categories:</source>
        <translation>Se&amp;gmentkategorien:</translation>
    </message>
    <message>
        <source>Write categories separated by commas, of %1; or all</source>
        <translation>Kategorien durch Kommas getrennt eingeben, aus %1; oder all</translation>
    </message>
    <message>
        <source>Categories separated by commas, or all</source>
        <translation>Kategorien durch Kommas getrennt, oder all</translation>
    </message>
</context>
<context>
    <name>EngineText</name>
    <message>
        <source>% Downloading file...</source>
        <translation>% Datei wird heruntergeladen...</translation>
    </message>
    <message>
        <source>% Extracting Audio...</source>
        <translation>% Audio wird extrahiert...</translation>
    </message>
    <message>
        <source>% Converting Video Format...</source>
        <translation>% Videoformat wird umgewandelt...</translation>
    </message>
    <message>
        <source>% Normalizing audio...</source>
        <translation>% Audio wird normalisiert...</translation>
    </message>
    <message>
        <source>STATUS: Normalizando</source>
        <translation>STATUS: Normalisierung</translation>
    </message>
    <message>
        <source>STATUS : No Video Found...</source>
        <translation>STATUS : Kein Video gefunden...</translation>
    </message>
    <message>
        <source>Step%1/%2</source>
        <translation>Schritt%1/%2</translation>
    </message>
</context>
<context>
    <name>FailureText</name>
    <message>
        <source>STATUS: ERROR DOWNLOADING. Press CANCEL and CHECK URL Again.</source>
        <translation>STATUS: FEHLER BEIM HERUNTERLADEN. ABBRECHEN drücken und URL erneut PRÜFEN.</translation>
    </message>
    <message>
        <source>STATUS: ERROR: %1</source>
        <translation>STATUS: FEHLER: %1</translation>
    </message>
    <message>
        <source>STATUS: Saved in %1 (download folder: %2)</source>
        <translation>STATUS: Gespeichert in %1 (Download-Ordner: %2)</translation>
    </message>
    <message>
        <source>failure: the page at %1 is not a watch page (it links to no video of the site), so there is nothing to download from it.</source>
        <translation>Fehler: die Seite unter %1 ist keine Videoseite (sie verweist auf kein Video der Website), daher gibt es dort nichts herunterzuladen.</translation>
    </message>
</context>
<context>
    <name>FormatTable</name>
    <message>
        <source>Without Convert (Same as Downloaded)</source>
        <translation>Ohne Umwandlung (wie geladen)</translation>
    </message>
    <message>
        <source>AVi (XVID) Same Quality as Original Video</source>
        <translation>AVI (XVID) Qualität wie das Original</translation>
    </message>
    <message>
        <source>AVI (DVIX 5) Same Quality as Original Video</source>
        <translation>AVI (DVIX 5) Qualität wie das Original</translation>
    </message>
    <message>
        <source>MPG (DVD PAL) 720 x 576 </source>
        <translation>MPG (DVD PAL) 720 x 576 </translation>
    </message>
    <message>
        <source>MPG (DVD NTSC) 720 x 480</source>
        <translation>MPG (DVD NTSC) 720 x 480</translation>
    </message>
    <message>
        <source>MP4 Ipod/Iphone 320 x 240 500 Kbps (LQ)</source>
        <translation>MP4 Ipod/Iphone 320 x 240 500 Kbps (LQ)</translation>
    </message>
    <message>
        <source>MP4 Ipod/Iphone 480 x 320 2,5 Mbps (HQ)</source>
        <translation>MP4 Ipod/Iphone 480 x 320 2,5 Mbps (HQ)</translation>
    </message>
    <message>
        <source>3GP (Mobile) 176 x 144 (Low Quality)</source>
        <translation>3GP (Handy) 176 x 144 (LQ)</translation>
    </message>
    <message>
        <source>3GP (Mobile) 352 x 288 (High Quality)</source>
        <translation>3GP (Handy) 352 x 288 (HQ)</translation>
    </message>
    <message>
        <source>MP3  320 (Best Quality) </source>
        <translation>MP3  320 (beste Qualität) </translation>
    </message>
    <message>
        <source>MP3  192 (High Quality) </source>
        <translation>MP3  192 (hohe Qualität) </translation>
    </message>
    <message>
        <source>MP3  128 (Mid Quality)</source>
        <translation>MP3  128 (mittlere Qualität)</translation>
    </message>
    <message>
        <source>MP3  96   (Low Quality)</source>
        <translation>MP3  96   (niedrige Qualität)</translation>
    </message>
    <message>
        <source>WAV</source>
        <translation>WAV</translation>
    </message>
    <message>
        <source>AIFF</source>
        <translation>AIFF</translation>
    </message>
    <message>
        <source>AC3</source>
        <translation>AC3</translation>
    </message>
    <message>
        <source>WMA</source>
        <translation>WMA</translation>
    </message>
    <message>
        <source>FLAC</source>
        <translation>FLAC</translation>
    </message>
    <message>
        <source>OGG</source>
        <translation>OGG</translation>
    </message>
    <message>
        <source>ASF</source>
        <translation>ASF</translation>
    </message>
    <message>
        <source>Original audio</source>
        <translation>Originalton</translation>
    </message>
    <message>
        <source>OPUS 160 (libopus)</source>
        <translation>OPUS 160 (libopus)</translation>
    </message>
    <message>
        <source>AAC  256 (M4A)</source>
        <translation>AAC  256 (M4A)</translation>
    </message>
    <message>
        <source>MP3  V0 (VBR)</source>
        <translation>MP3  V0 (VBR)</translation>
    </message>
    <message>
        <source>FLAC (Source Rate and Depth)</source>
        <translation>FLAC (Auflösung der Quelle)</translation>
    </message>
</context>
<context>
    <name>HistoryDialog</name>
    <message>
        <source>History</source>
        <translation>Verlauf</translation>
    </message>
    <message>
        <source>Search the history</source>
        <translation>Verlauf durchsuchen</translation>
    </message>
    <message>
        <source>title, address or file</source>
        <translation>Titel, Adresse oder Datei</translation>
    </message>
    <message>
        <source>&amp;Search:</source>
        <translation>&amp;Suchen:</translation>
    </message>
    <message>
        <source>Downloads in the history</source>
        <translation>Downloads im Verlauf</translation>
    </message>
    <message>
        <source>History status</source>
        <translation>Status des Verlaufs</translation>
    </message>
    <message>
        <source>&amp;Open</source>
        <translation>Ö&amp;ffnen</translation>
    </message>
    <message>
        <source>Open the file</source>
        <translation>Datei öffnen</translation>
    </message>
    <message>
        <source>Show in &amp;folder</source>
        <translation>Im &amp;Ordner zeigen</translation>
    </message>
    <message>
        <source>Show the file in its folder</source>
        <translation>Datei in ihrem Ordner zeigen</translation>
    </message>
    <message>
        <source>Download &amp;again</source>
        <translation>&amp;Erneut herunterladen</translation>
    </message>
    <message>
        <source>Download the page again</source>
        <translation>Die Seite erneut herunterladen</translation>
    </message>
    <message>
        <source>For&amp;get</source>
        <translation>&amp;Vergessen</translation>
    </message>
    <message>
        <source>Forget the entry (the file stays)</source>
        <translation>Eintrag vergessen (die Datei bleibt)</translation>
    </message>
    <message>
        <source>No program could be started to open %1</source>
        <translation>Kein Programm konnte gestartet werden, um %1 zu öffnen</translation>
    </message>
    <message>
        <source>Added to the downloads: %1</source>
        <translation>Zu den Downloads hinzugefügt: %1</translation>
    </message>
    <message>
        <source>The entry could not be removed from the history</source>
        <translation>Der Eintrag konnte nicht aus dem Verlauf entfernt werden</translation>
    </message>
</context>
<context>
    <name>HistoryModel</name>
    <message>
        <source>yt-dlp&apos;s archive</source>
        <translation>Archiv von yt-dlp</translation>
    </message>
    <message>
        <source>present</source>
        <translation>vorhanden</translation>
    </message>
    <message>
        <source>gone</source>
        <translation>fehlt</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>Titel</translation>
    </message>
    <message>
        <source>Format</source>
        <translation>Format</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Datum</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Größe</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Datei</translation>
    </message>
</context>
<context>
    <name>InputText</name>
    <message>
        <source>No download folder is given.</source>
        <translation>Es ist kein Download-Ordner angegeben.</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>STATUS: Ready to Download ...</source>
        <translation>STATUS: Bereit zum Herunterladen ...</translation>
    </message>
    <message>
        <source>No video Found</source>
        <translation>Kein Video gefunden</translation>
    </message>
    <message>
        <source>STATUS: No videos Found...</source>
        <translation>STATUS: Keine Videos gefunden...</translation>
    </message>
    <message>
        <source>(no title)</source>
        <translation>(ohne Titel)</translation>
    </message>
    <message numerus="yes">
        <source>The page holds %n videos; the qualities are those of video %1:</source>
        <translation>
            <numerusform>Die Seite enthält %n Video; die Qualitäten sind die von Video %1:</numerusform>
            <numerusform>Die Seite enthält %n Videos; die Qualitäten sind die von Video %1:</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 already exists.
Do you want to replace it?</source>
        <translation>%1 existiert bereits.
Möchten Sie die Datei ersetzen?</translation>
    </message>
    <message>
        <source>cannot save the log as %1: %2</source>
        <translation>das Protokoll kann nicht als %1 gespeichert werden: %2</translation>
    </message>
    <message>
        <source>The user&apos;s guide %1 was found neither beside the program (%2) nor in the data folders (tavrix/%1).</source>
        <translation>Das Benutzerhandbuch %1 wurde weder neben dem Programm (%2) noch in den Datenordnern (tavrix/%1) gefunden.</translation>
    </message>
    <message>
        <source>No program to show PDF files could be started. The user&apos;s guide is %1</source>
        <translation>Es konnte kein Programm zum Anzeigen von PDF-Dateien gestartet werden. Das Benutzerhandbuch ist %1</translation>
    </message>
    <message>
        <source>No web browser could be started. The donation page is %1</source>
        <translation>Es konnte kein Webbrowser gestartet werden. Die Spendenseite ist %1</translation>
    </message>
    <message>
        <source>1. YouTube URL:</source>
        <translation>1. YouTube-URL:</translation>
    </message>
    <message>
        <source>STATUS: Download Cancelled...</source>
        <translation>STATUS: Download abgebrochen...</translation>
    </message>
    <message>
        <source>STATUS: READY</source>
        <translation>STATUS: BEREIT</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is neither &quot;%2&quot; nor &quot;%3&quot;</source>
        <translation>„%1“ ist weder „%2“ noch „%3“</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not one of the formats</source>
        <translation>„%1“ ist keines der Formate</translation>
    </message>
    <message>
        <source>STATUS: Errors. See Red markers and correct ...</source>
        <translation>STATUS: Fehler. Rote Markierungen prüfen und korrigieren ...</translation>
    </message>
    <message>
        <source>no quality entry is selected</source>
        <translation>keine Qualität ist ausgewählt</translation>
    </message>
    <message>
        <source>STATUS: Starting Download ...</source>
        <translation>STATUS: Download startet ...</translation>
    </message>
    <message>
        <source>Empezamos ...</source>
        <translation>Es geht los ...</translation>
    </message>
    <message>
        <source>STATUS: No video is ticked in the list</source>
        <translation>STATUS: In der Liste ist kein Video markiert</translation>
    </message>
    <message numerus="yes">
        <source>STATUS: %n videos added to the downloads</source>
        <translation>
            <numerusform>STATUS: %n Video zu den Downloads hinzugefügt</numerusform>
            <numerusform>STATUS: %n Videos zu den Downloads hinzugefügt</numerusform>
        </translation>
    </message>
    <message>
        <source>STATUS: Only http and https addresses can be checked</source>
        <translation>STATUS: Nur http- und https-Adressen können geprüft werden</translation>
    </message>
    <message>
        <source>CHECKING URL, PLEASE WAIT...</source>
        <translation>URL WIRD GEPRÜFT, BITTE WARTEN...</translation>
    </message>
    <message>
        <source>Check Url</source>
        <translation>URL prüfen</translation>
    </message>
    <message>
        <source>2. Title:</source>
        <translation>2. Titel:</translation>
    </message>
    <message>
        <source>3. Select Download Quality:</source>
        <translation>3. Qualität zum Herunterladen wählen:</translation>
    </message>
    <message>
        <source>4. Select Download Format:     (Video or Audio only)</source>
        <translation>4. Format wählen:     (Video oder nur Audio)</translation>
    </message>
    <message>
        <source>Video </source>
        <translation>Video </translation>
    </message>
    <message>
        <source>Audio only </source>
        <translation>Nur Audio </translation>
    </message>
    <message>
        <source>Video File Options</source>
        <translation>Optionen der Videodatei</translation>
    </message>
    <message>
        <source>Video Convert</source>
        <translation>Umwandeln</translation>
    </message>
    <message>
        <source>Audio Output Options</source>
        <translation>Optionen der Audioausgabe</translation>
    </message>
    <message>
        <source>Format</source>
        <translation>Format</translation>
    </message>
    <message>
        <source>Normalize Audio (Only MP3 and WAV files)</source>
        <translation>Normalisieren (nur MP3 und WAV)</translation>
    </message>
    <message>
        <source>5. Download to:</source>
        <translation>5. Speichern in:</translation>
    </message>
    <message>
        <source>Select Dir</source>
        <translation>Ordner...</translation>
    </message>
    <message>
        <source>Step 1/4</source>
        <translation>Schritt 1/4</translation>
    </message>
    <message>
        <source>Show log</source>
        <translation>Protokoll</translation>
    </message>
    <message>
        <source>6. Progress Download::</source>
        <translation>6. Fortschritt des Downloads:</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>Herunterladen</translation>
    </message>
    <message>
        <source>You can make a donation if you would like to support our work. Thanks!</source>
        <translation>Mit einer Spende können Sie unsere Arbeit unterstützen. Danke!</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Hilfe</translation>
    </message>
    <message>
        <source>Check this video</source>
        <translation>Dieses Video prüfen</translation>
    </message>
    <message>
        <source>Add ticked</source>
        <translation>Markierte hinzufügen</translation>
    </message>
    <message>
        <source>Add all</source>
        <translation>Alle hinzufügen</translation>
    </message>
    <message>
        <source>Save log</source>
        <translation>Protokoll speichern</translation>
    </message>
    <message>
        <source>Address</source>
        <translation>Adresse</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>Titel</translation>
    </message>
    <message>
        <source>Quality</source>
        <translation>Qualität</translation>
    </message>
    <message>
        <source>Folder</source>
        <translation>Ordner</translation>
    </message>
    <message>
        <source>Checking the address</source>
        <translation>Die Adresse wird geprüft</translation>
    </message>
    <message>
        <source>Donate</source>
        <translation>Spenden</translation>
    </message>
    <message>
        <source>Log</source>
        <translation>Protokoll</translation>
    </message>
    <message>
        <source>Videos on the page</source>
        <translation>Videos auf der Seite</translation>
    </message>
    <message>
        <source>Hide log</source>
        <translation>Ausblenden</translation>
    </message>
    <message>
        <source>STATUS: Saved: %1</source>
        <translation>STATUS: Gespeichert: %1</translation>
    </message>
    <message>
        <source>an unexpected failure</source>
        <translation>ein unerwarteter Fehler</translation>
    </message>
    <message>
        <source>Error: %1</source>
        <translation>Fehler: %1</translation>
    </message>
    <message>
        <source>STATUS: ERROR</source>
        <translation>STATUS: FEHLER</translation>
    </message>
    <message>
        <source>Saved: %1</source>
        <translation>Gespeichert: %1</translation>
    </message>
    <message>
        <source>The folder %1 was removed during the download, so the file was kept as %2.
Make the folder again and move the file there?</source>
        <translation>Der Ordner %1 wurde während des Downloads entfernt, daher wurde die Datei als %2 aufbewahrt.
Den Ordner neu anlegen und die Datei dorthin verschieben?</translation>
    </message>
    <message>
        <source>cannot create the folder %1; the file stays as %2</source>
        <translation>der Ordner %1 kann nicht angelegt werden; die Datei bleibt als %2</translation>
    </message>
    <message>
        <source>%1 MB</source>
        <translation>%1 MB</translation>
    </message>
    <message>
        <source>waiting</source>
        <translation>wartet</translation>
    </message>
    <message>
        <source>checking</source>
        <translation>wird geprüft</translation>
    </message>
    <message>
        <source>downloading %1 %</source>
        <translation>lädt %1 %</translation>
    </message>
    <message>
        <source>converting %1 %</source>
        <translation>wandelt um %1 %</translation>
    </message>
    <message>
        <source>done</source>
        <translation>fertig</translation>
    </message>
    <message>
        <source>failed</source>
        <translation>fehlgeschlagen</translation>
    </message>
    <message>
        <source>cancelled, %1 kept</source>
        <translation>abgebrochen, %1 aufbewahrt</translation>
    </message>
    <message>
        <source>cancelled</source>
        <translation>abgebrochen</translation>
    </message>
    <message>
        <source>paused, %1 kept</source>
        <translation>angehalten, %1 aufbewahrt</translation>
    </message>
    <message>
        <source>paused</source>
        <translation>angehalten</translation>
    </message>
    <message>
        <source>first quality</source>
        <translation>erste Qualität</translation>
    </message>
    <message>
        <source>%1 to %2</source>
        <translation>%1 als %2</translation>
    </message>
    <message>
        <source>The queue could not be saved: %1</source>
        <translation>Die Warteschlange konnte nicht gespeichert werden: %1</translation>
    </message>
    <message>
        <source>No program to open the file could be started. The file is %1</source>
        <translation>Es konnte kein Programm zum Öffnen der Datei gestartet werden. Die Datei ist %1</translation>
    </message>
    <message>
        <source>Remove &quot;%1&quot;?</source>
        <translation>„%1“ entfernen?</translation>
    </message>
    <message>
        <source>It is stopped, and what it has fetched is deleted.</source>
        <translation>Der Download wird angehalten, und was er schon geladen hat, wird gelöscht.</translation>
    </message>
    <message>
        <source>The %1 fetched so far are deleted.</source>
        <translation>Die bisher geladenen %1 werden gelöscht.</translation>
    </message>
    <message>
        <source>A download is running.</source>
        <translation>Ein Download läuft.</translation>
    </message>
    <message numerus="yes">
        <source>%n downloads are running.</source>
        <translation>
            <numerusform>%n Download läuft.</numerusform>
            <numerusform>%n Downloads laufen.</numerusform>
        </translation>
    </message>
    <message>
        <source>Stop and close?
What they have fetched is kept: they wait in the list, paused, and continue when resumed at the next start.</source>
        <translation>Anhalten und schließen?
Was bereits geladen ist, bleibt erhalten: Die Downloads warten angehalten in der Liste und laufen weiter, wenn sie beim nächsten Start fortgesetzt werden.</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>The settings could not be written to %1</source>
        <translation>Die Einstellungen konnten nicht in %1 geschrieben werden</translation>
    </message>
    <message>
        <source>Download options...</source>
        <translation>Download-Optionen...</translation>
    </message>
    <message>
        <source>Download options</source>
        <translation>Download-Optionen</translation>
    </message>
    <message>
        <source>STATUS: Added to the downloads again: %1</source>
        <translation>STATUS: Erneut zu den Downloads hinzugefügt: %1</translation>
    </message>
    <message>
        <source>History</source>
        <translation>Verlauf</translation>
    </message>
</context>
<context>
    <name>NormalizeMenu</name>
    <message>
        <source>Peak to full scale (MP3 and WAV)</source>
        <translation>Spitze auf Vollaussteuerung (MP3 und WAV)</translation>
    </message>
    <message>
        <source>Loudness -14 LUFS (streaming services)</source>
        <translation>Lautheit -14 LUFS (Streamingdienste)</translation>
    </message>
    <message>
        <source>Loudness -16 LUFS</source>
        <translation>Lautheit -16 LUFS</translation>
    </message>
    <message>
        <source>Loudness -18 LUFS</source>
        <translation>Lautheit -18 LUFS</translation>
    </message>
    <message>
        <source>Loudness -23 LUFS (broadcast)</source>
        <translation>Lautheit -23 LUFS (Rundfunk)</translation>
    </message>
    <message>
        <source>ReplayGain tags only (samples unchanged)</source>
        <translation>Nur ReplayGain-Tags (Samples unverändert)</translation>
    </message>
    <message>
        <source>Normalize mode: %1 (right-click to change)</source>
        <translation>Normalisierung: %1 (Rechtsklick zum Ändern)</translation>
    </message>
    <message>
        <source>Cannot write %1</source>
        <translation>%1 kann nicht geschrieben werden</translation>
    </message>
    <message>
        <source>Write tags (title, artist, date, page)</source>
        <translation>Tags schreiben (Titel, Interpret, Datum, Seite)</translation>
    </message>
</context>
<context>
    <name>QueueModel</name>
    <message>
        <source>%1 %</source>
        <translation>%1 %</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>Titel</translation>
    </message>
    <message>
        <source>Format</source>
        <translation>Format</translation>
    </message>
    <message>
        <source>State</source>
        <translation>Zustand</translation>
    </message>
    <message>
        <source>Progress</source>
        <translation>Fortschritt</translation>
    </message>
    <message>
        <source>Cause</source>
        <translation>Grund</translation>
    </message>
</context>
<context>
    <name>QueuePanel</name>
    <message>
        <source>&amp;Downloads:</source>
        <translation>&amp;Downloads:</translation>
    </message>
    <message>
        <source>Downloads</source>
        <translation>Downloads</translation>
    </message>
    <message>
        <source>Cancel item</source>
        <translation>Download abbrechen</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Entfernen</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Wiederholen</translation>
    </message>
    <message>
        <source>Resume</source>
        <translation>Fortsetzen</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Öffnen</translation>
    </message>
    <message>
        <source>Show in folder</source>
        <translation>Im Ordner zeigen</translation>
    </message>
    <message>
        <source>Resume all</source>
        <translation>Alle fortsetzen</translation>
    </message>
    <message>
        <source>Clear finished</source>
        <translation>Fertige entfernen</translation>
    </message>
</context>
<context>
    <name>SettingsDialog</name>
    <message>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>Connections per download</source>
        <translation>Verbindungen pro Download</translation>
    </message>
    <message>
        <source>&amp;Connections per download:</source>
        <translation>&amp;Verbindungen pro Download:</translation>
    </message>
    <message>
        <source>Downloads at once</source>
        <translation>Downloads gleichzeitig</translation>
    </message>
    <message>
        <source>&amp;Downloads at once:</source>
        <translation>&amp;Downloads gleichzeitig:</translation>
    </message>
    <message>
        <source>Speed limit</source>
        <translation>Geschwindigkeitsgrenze</translation>
    </message>
    <message>
        <source>none (for example 500K or 2M)</source>
        <translation>keine (zum Beispiel 500K oder 2M)</translation>
    </message>
    <message>
        <source>Speed &amp;limit (bytes a second):</source>
        <translation>&amp;Geschwindigkeitsgrenze (Bytes pro Sekunde):</translation>
    </message>
    <message>
        <source>Proxy</source>
        <translation>Proxy</translation>
    </message>
    <message>
        <source>the environment&apos;s (or http://HOST:PORT, socks5://..., none)</source>
        <translation>der aus der Umgebung (oder http://HOST:PORT, socks5://..., none)</translation>
    </message>
    <message>
        <source>&amp;Proxy:</source>
        <translation>&amp;Proxy:</translation>
    </message>
    <message>
        <source>Normalise mode</source>
        <translation>Normalisierung</translation>
    </message>
    <message>
        <source>Peak to full scale</source>
        <translation>Spitze auf Vollaussteuerung</translation>
    </message>
    <message>
        <source>Loudness</source>
        <translation>Lautheit</translation>
    </message>
    <message>
        <source>ReplayGain tags only</source>
        <translation>Nur ReplayGain-Tags</translation>
    </message>
    <message>
        <source>&amp;Normalise mode:</source>
        <translation>&amp;Normalisierung:</translation>
    </message>
    <message>
        <source>Target loudness in LUFS</source>
        <translation>Ziellautheit in LUFS</translation>
    </message>
    <message>
        <source>&amp;Target loudness (LUFS):</source>
        <translation>&amp;Ziellautheit (LUFS):</translation>
    </message>
    <message>
        <source>True-peak ceiling in dBTP</source>
        <translation>True-Peak-Grenze in dBTP</translation>
    </message>
    <message>
        <source>C&amp;eiling (dBTP):</source>
        <translation>&amp;Obergrenze (dBTP):</translation>
    </message>
    <message>
        <source>&amp;Write tags and cover</source>
        <translation>&amp;Tags und Cover schreiben</translation>
    </message>
    <message>
        <source>Tags and cover</source>
        <translation>Tags und Cover</translation>
    </message>
    <message>
        <source>Cookies file for yt-dlp</source>
        <translation>Cookie-Datei für yt-dlp</translation>
    </message>
    <message>
        <source>Coo&amp;kies file:</source>
        <translation>Coo&amp;kie-Datei:</translation>
    </message>
    <message>
        <source>Browser yt-dlp takes cookies from</source>
        <translation>Browser, aus dem yt-dlp die Cookies nimmt</translation>
    </message>
    <message>
        <source>Cookies from &amp;browser:</source>
        <translation>Cookies aus &amp;Browser:</translation>
    </message>
    <message>
        <source>Keep yt-dlp c&amp;urrent (a verified update once a day)</source>
        <translation>yt-dlp aktuell &amp;halten (eine geprüfte Aktualisierung am Tag)</translation>
    </message>
    <message>
        <source>Keep yt-dlp current</source>
        <translation>yt-dlp aktuell halten</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Sprache</translation>
    </message>
    <message>
        <source>The desktop&apos;s language</source>
        <translation>Sprache der Arbeitsumgebung</translation>
    </message>
    <message>
        <source>A change of language applies at the next start.</source>
        <translation>Eine andere Sprache gilt ab dem nächsten Start.</translation>
    </message>
    <message>
        <source>Lan&amp;guage:</source>
        <translation>Sp&amp;rache:</translation>
    </message>
    <message>
        <source>Problem</source>
        <translation>Problem</translation>
    </message>
    <message>
        <source>The speed limit is written as 500K or 2M (at least 1K), or left empty.</source>
        <translation>Die Geschwindigkeitsgrenze wird als 500K oder 2M geschrieben (mindestens 1K) oder bleibt leer.</translation>
    </message>
    <message>
        <source>Proxy: </source>
        <translation>Proxy: </translation>
    </message>
    <message>
        <source>Download folder</source>
        <translation>Download-Ordner</translation>
    </message>
    <message>
        <source>the desktop&apos;s download folder</source>
        <translation>der Download-Ordner des Desktops</translation>
    </message>
    <message>
        <source>Browse...</source>
        <translation>Durchsuchen...</translation>
    </message>
    <message>
        <source>Choose the download folder</source>
        <translation>Download-Ordner wählen</translation>
    </message>
    <message>
        <source>Download &amp;folder:</source>
        <translation>Download-Ordn&amp;er:</translation>
    </message>
    <message>
        <source>Subtitle languages</source>
        <translation>Untertitelsprachen</translation>
    </message>
    <message>
        <source>none; en, de; or all</source>
        <translation>keine; en, de; oder all</translation>
    </message>
    <message>
        <source>Language codes separated by commas, or all; empty for no subtitles</source>
        <translation>Sprachcodes durch Kommas getrennt, oder all; leer für keine Untertitel</translation>
    </message>
    <message>
        <source>Subtitle l&amp;anguages:</source>
        <translation>&amp;Untertitelsprachen:</translation>
    </message>
    <message>
        <source>Automatic captions where a language has no subtitles</source>
        <translation>Automatische Untertitel, wo eine Sprache keine Untertitel hat</translation>
    </message>
    <message>
        <source>Automatic captions</source>
        <translation>Automatische Untertitel</translation>
    </message>
    <message>
        <source>Subtitles as e&amp;xtra files beside the result, not embedded</source>
        <translation>Untertitel als e&amp;xterne Dateien neben dem Ergebnis, nicht eingebettet</translation>
    </message>
    <message>
        <source>Subtitles beside the file</source>
        <translation>Untertitel neben der Datei</translation>
    </message>
    <message>
        <source>E&amp;mbed chapters</source>
        <translation>K&amp;apitel einbetten</translation>
    </message>
    <message>
        <source>Embed chapters</source>
        <translation>Kapitel einbetten</translation>
    </message>
    <message>
        <source>One file per chapter (&amp;split)</source>
        <translation>Eine Datei pro Kapitel (aufte&amp;ilen)</translation>
    </message>
    <message>
        <source>One file per chapter</source>
        <translation>Eine Datei pro Kapitel</translation>
    </message>
    <message>
        <source>Skip what is already downloaded</source>
        <translation>Bereits Heruntergeladenes überspringen</translation>
    </message>
    <message>
        <source>The videos of a page of several</source>
        <translation>Die Videos einer Seite mit mehreren</translation>
    </message>
    <message>
        <source>Every download</source>
        <translation>Jeder Download</translation>
    </message>
    <message>
        <source>Never</source>
        <translation>Nie</translation>
    </message>
    <message>
        <source>A video whose file the history knows is not downloaded again</source>
        <translation>Ein Video, dessen Datei der Verlauf kennt, wird nicht erneut heruntergeladen</translation>
    </message>
    <message>
        <source>Skip what is alread&amp;y downloaded:</source>
        <translation>Bereits Heruntergeladenes über&amp;springen:</translation>
    </message>
    <message>
        <source>Download folder: </source>
        <translation>Download-Ordner: </translation>
    </message>
    <message>
        <source>Write the subtitle languages as codes separated by commas (en, de), or all.</source>
        <translation>Die Untertitelsprachen als Codes durch Kommas getrennt angeben (en, de), oder all.</translation>
    </message>
    <message>
        <source>Sponsor segments</source>
        <translation>Sponsorsegmente</translation>
    </message>
    <message>
        <source>Parts of a YouTube video that SponsorBlock&apos;s viewers marked; off unless chosen</source>
        <translation>Teile eines YouTube-Videos, die SponsorBlocks Zuschauer markiert haben; aus, solange nicht gewählt</translation>
    </message>
    <message>
        <source>Sp&amp;onsor segments:</source>
        <translation>Sponsorseg&amp;mente:</translation>
    </message>
    <message>
        <source>Sponsor segment categories</source>
        <translation>Kategorien der Sponsorsegmente</translation>
    </message>
    <message>
        <source>Categories separated by commas, of %1; or all</source>
        <translation>Kategorien durch Kommas getrennt, aus %1; oder all</translation>
    </message>
    <message>
        <source>Segment catego&amp;ries:</source>
        <translation>Ge&amp;wählte Kategorien:</translation>
    </message>
    <message>
        <source>Segment list address</source>
        <translation>Adresse der Segmentliste</translation>
    </message>
    <message>
        <source>The http or https address of SponsorBlock&apos;s segment list or a mirror of it</source>
        <translation>Die http- oder https-Adresse der Segmentliste von SponsorBlock oder eines Spiegels davon</translation>
    </message>
    <message>
        <source>Segment l&amp;ist address:</source>
        <translation>Adresse der Segment&amp;liste:</translation>
    </message>
    <message>
        <source>Segment categories: %1</source>
        <translation>Segmentkategorien: %1</translation>
    </message>
    <message>
        <source>Segment list address: write an http or https address with a host, and no user name, password, query or fragment.</source>
        <translation>Adresse der Segmentliste: eine http- oder https-Adresse mit Host schreiben, ohne Benutzername, Passwort, Abfrage oder Fragment.</translation>
    </message>
</context>
<context>
    <name>ShowInFolder</name>
    <message>
        <source>No file manager could be started. The file is %1</source>
        <translation>Es konnte keine Dateiverwaltung gestartet werden. Die Datei ist %1</translation>
    </message>
</context>
<context>
    <name>UpdateNotice</name>
    <message>
        <source>Version %1       Date:%2</source>
        <translation>Version %1       Datum:%2</translation>
    </message>
    <message>
        <source>Do you want to go to download page ? </source>
        <translation>Möchten Sie zur Download-Seite gehen? </translation>
    </message>
    <message>
        <source>New Update Avaiable</source>
        <translation>Neue Version verfügbar</translation>
    </message>
</context>
<context>
    <name>YtdlpUpdateControl</name>
    <message>
        <source>Update yt-dlp</source>
        <translation>yt-dlp aktualisieren</translation>
    </message>
    <message>
        <source>Fetch yt-dlp&apos;s latest release, check its signature and use it</source>
        <translation>Die neueste Version von yt-dlp holen, ihre Signatur prüfen und sie verwenden</translation>
    </message>
    <message>
        <source>yt-dlp not updated: %1</source>
        <translation>yt-dlp nicht aktualisiert: %1</translation>
    </message>
    <message>
        <source>yt-dlp %1 is installed and in use.</source>
        <translation>yt-dlp %1 ist installiert und in Gebrauch.</translation>
    </message>
    <message>
        <source>yt-dlp is up to date: %1.</source>
        <translation>yt-dlp ist aktuell: %1.</translation>
    </message>
    <message>
        <source>yt-dlp was not updated: %1.

The yt-dlp in use is unchanged.</source>
        <translation>yt-dlp wurde nicht aktualisiert: %1.

Das benutzte yt-dlp bleibt unverändert.</translation>
    </message>
</context>
<context>
    <name>tavrix</name>
    <message numerus="yes">
        <source>tavrix: %n argument(s) left out: only http and https addresses, at most %1 at a time</source>
        <translation>
            <numerusform>tavrix: %n Argument ausgelassen: nur http- und https-Adressen, höchstens %1 auf einmal</numerusform>
            <numerusform>tavrix: %n Argumente ausgelassen: nur http- und https-Adressen, höchstens %1 auf einmal</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>tavrix-cli</name>
    <message>
        <source>Try &apos;tavrix-cli --help&apos; for more information.</source>
        <translation>„tavrix-cli --help“ liefert weitere Informationen.</translation>
    </message>
</context>
</TS>
