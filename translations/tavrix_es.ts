<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es" sourcelanguage="en">
<context>
    <name>Accessibility</name>
    <message>
        <source>%1: correct</source>
        <translation>%1: correcto</translation>
    </message>
    <message>
        <source>%1: missing</source>
        <translation>%1: falta</translation>
    </message>
</context>
<context>
    <name>AddressIntake</name>
    <message numerus="yes">
        <source>STATUS: %n addresses added to the downloads</source>
        <translation>
            <numerusform>ESTADO: %n dirección añadida a las descargas</numerusform>
            <numerusform>ESTADO: %n direcciones añadidas a las descargas</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>; %n more left out (at most %1 at a time)</source>
        <translation>
            <numerusform>; %n más omitida (como mucho %1 a la vez)</numerusform>
            <numerusform>; %n más omitidas (como mucho %1 a la vez)</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>; %n not an http or https address</source>
        <translation>
            <numerusform>; %n no es una dirección http o https</numerusform>
            <numerusform>; %n no son direcciones http o https</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>CliArgs</name>
    <message>
        <source>Usage:</source>
        <translation>Uso:</translation>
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
        <translation>check     muestra el título depurado del vídeo y sus calidades (índice,
          etiqueta, dirección)
download  ejecuta un trabajo como lo hace la ventana e imprime la ruta del
          archivo final; varias direcciones, o una página con varios vídeos, se
          ponen en cola y se ejecutan unas pocas a la vez, una ruta por archivo
queue     muestra las descargas que una descarga interrumpida dejó sin terminar,
          y las fallidas con su causa; --clear las quita todas
resume    las continúa y vuelve a intentar las fallidas
ytdlp     update: obtiene la última versión de yt-dlp, verifica su firma y la
          pone en uso; status: qué yt-dlp se usa, de dónde, su antigüedad y la
          última comprobación
history   muestra lo descargado (BÚSQUEDA: en títulos, páginas, rutas, ids);
          --forget una entrada o all, --import o --export un archivo de archivo
          de yt-dlp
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
        <translation>  --quality N|LABEL  la calidad por su índice en la lista de check o por su
                     etiqueta (por defecto: la primera)
  --video N          conservar el vídeo (fila 0, por defecto) o convertirlo
                     (filas 1-8)
  --audio N          extraer el audio en el formato de la fila N (0-15)
  --normalize        llevar el audio a escala completa (filas MP3 y WAV 0-4,
                     filas 12-15)
  --normalize=loudness[:LUFS]
                     una ganancia lineal hasta la sonoridad (por defecto -14, de
                     -30 a -5) bajo el techo de pico real de audio.cfg (por
                     defecto -1 dBTP); filas 0-10
  --normalize=replaygain
                     solo medir y escribir etiquetas ReplayGain (MP3, FLAC, OGG,
                     11)
  --no-tags          no escribir título, artista, fecha, dirección de la página
                     ni portada
  --to DIR           la carpeta de destino (por defecto: la del archivo de
                     configuración)
  --connections N    como mucho N conexiones para una descarga grande (1-16, por
                     defecto 4)
  --limit-rate RATE  como mucho RATE bytes por segundo entre todas las
                     descargas, incluidas las de yt-dlp: 500K, 2M (K = 1024); 0
                     para ninguno (por defecto: limit-rate de transfer.cfg, si
                     no ninguno)
  --skip-downloaded  saltar un vídeo cuyo archivo conoce el historial (los
                     vídeos de una página con varios se saltan así por defecto)
  --proxy URL        todas las peticiones, también las de yt-dlp, por este
                     proxy: http://HOST:PORT o socks5://HOST:PORT; none para
                     ninguno (por defecto: el de proxy.cfg, si no http_proxy,
                     https_proxy...)
  --list-formats     imprimir las filas de vídeo y audio con sus números
  --json             imprimir un objeto JSON en la salida estándar
  --entry N          de una página con varios vídeos, solo el vídeo N (desde 0)
  --items 1-5,8      de una página con varios vídeos, estos (desde 1; por
                     defecto: todos)
  --batch-file FILE  también las direcciones de FILE, una por línea (# empieza
                     un comentario); - las lee de la entrada estándar
  --jobs N           descargas a la vez (1-4, por defecto 2)
  --cookies FILE     pasar a yt-dlp las cookies de FILE (cookies.txt de
                     Netscape)
  --cookies-from-browser NAME
                     pasar a yt-dlp las cookies del navegador NAME (firefox,
                     chrome, ...)
  --subs LANGS       conservar los subtítulos de estos idiomas (en,de; all:
                     todos), incrustados en resultados MP4, M4V, MKV y WebM, si
                     no junto al archivo como Título.IDIOMA.srt
  --auto-subs        los subtítulos automáticos cuentan donde un idioma no tiene
  --subs-beside      escribir los subtítulos junto al archivo, nunca incrustados
  --subs-only        descargar solo los archivos de subtítulos
  --split-chapters   un archivo por capítulo, en una carpeta con el nombre del
                     título
  --section START-END
                     conservar solo ese fragmento ([[h:]m:]s, END puede ser
                     end): 1:30-3:45
</translation>
    </message>
    <message>
        <source>Exit status: 0 done (every download), 1 a job failed, 2 usage error,
130 interrupted (143 terminated); an interrupted queue is kept for resume.
</source>
        <translation>Estado de salida: 0 hecho (todas las descargas), 1 falló un trabajo, 2 error de
uso, 130 interrumpido (143 terminado); una cola interrumpida se guarda para
resume.
</translation>
    </message>
    <message>
        <source>--normalize= needs a mode</source>
        <translation>--normalize= necesita un modo</translation>
    </message>
    <message>
        <source>--limit-rate takes bytes a second as 500K or 2M (at least 1K; 0 for none), not %1</source>
        <translation>--limit-rate admite bytes por segundo como 500K o 2M (al menos 1K; 0 para ninguno), no %1</translation>
    </message>
    <message>
        <source>--proxy: %1</source>
        <translation>--proxy: %1</translation>
    </message>
    <message>
        <source>--clear applies to tavrix-cli queue alone</source>
        <translation>--clear solo se aplica a tavrix-cli queue</translation>
    </message>
    <message>
        <source>--list-formats takes no command and no job options</source>
        <translation>--list-formats no admite ningún comando ni opciones de trabajo</translation>
    </message>
    <message>
        <source>no command given</source>
        <translation>no se indicó ningún comando</translation>
    </message>
    <message>
        <source>history takes no options but --forget, --import, --export and --json</source>
        <translation>history solo admite las opciones --forget, --import, --export y --json</translation>
    </message>
    <message>
        <source>unexpected argument: %1</source>
        <translation>argumento inesperado: %1</translation>
    </message>
    <message>
        <source>history takes one of SEARCH, --forget, --import and --export</source>
        <translation>history admite solo uno de BÚSQUEDA, --forget, --import y --export</translation>
    </message>
    <message>
        <source>--forget takes an entry&apos;s number or all</source>
        <translation>--forget admite el número de una entrada o all</translation>
    </message>
    <message>
        <source>--import and --export need a file (- for standard output)</source>
        <translation>--import y --export necesitan un archivo (- para la salida estándar)</translation>
    </message>
    <message>
        <source>--forget, --import and --export are options of history</source>
        <translation>--forget, --import y --export son opciones de history</translation>
    </message>
    <message>
        <source>queue takes no options but --json</source>
        <translation>queue solo admite la opción --json</translation>
    </message>
    <message>
        <source>resume takes no options but --jobs, --limit-rate, --proxy and --json</source>
        <translation>resume solo admite las opciones --jobs, --limit-rate, --proxy y --json</translation>
    </message>
    <message>
        <source>--jobs takes a number from 1 to 4</source>
        <translation>--jobs admite un número del 1 al 4</translation>
    </message>
    <message>
        <source>unknown command: %1</source>
        <translation>comando desconocido: %1</translation>
    </message>
    <message>
        <source>--batch-file needs a file, or - for standard input</source>
        <translation>--batch-file necesita un archivo, o - para la entrada estándar</translation>
    </message>
    <message>
        <source>%1 needs the address of a watch page</source>
        <translation>%1 necesita la dirección de una página de vídeo</translation>
    </message>
    <message>
        <source>an address is empty</source>
        <translation>una dirección está vacía</translation>
    </message>
    <message>
        <source>--entry takes a video&apos;s number, counted from 0</source>
        <translation>--entry admite el número de un vídeo, contando desde 0</translation>
    </message>
    <message>
        <source>--cookies needs a readable cookies file: %1</source>
        <translation>--cookies necesita un archivo de cookies legible: %1</translation>
    </message>
    <message>
        <source>--cookies-from-browser needs a browser&apos;s name</source>
        <translation>--cookies-from-browser necesita el nombre de un navegador</translation>
    </message>
    <message>
        <source>check takes no download options</source>
        <translation>check no admite opciones de descarga</translation>
    </message>
    <message>
        <source>--video and --audio exclude each other</source>
        <translation>--video y --audio se excluyen mutuamente</translation>
    </message>
    <message>
        <source>--audio takes a row from 0 to %1</source>
        <translation>--audio admite una fila del 0 al %1</translation>
    </message>
    <message>
        <source>--video takes a row from 0 to %1</source>
        <translation>--video admite una fila del 0 al %1</translation>
    </message>
    <message>
        <source>--normalize takes peak, loudness, loudness:LUFS (-30 to -5) or replaygain, not %1</source>
        <translation>--normalize admite peak, loudness, loudness:LUFS (-30 a -5) o replaygain, no %1</translation>
    </message>
    <message>
        <source>--normalize applies to the audio rows only</source>
        <translation>--normalize solo se aplica a las filas de audio</translation>
    </message>
    <message>
        <source>--normalize applies to the MP3 and WAV audio rows (0-4) and the modern rows (12-15) only</source>
        <translation>--normalize solo se aplica a las filas de audio MP3 y WAV (0-4) y a las modernas (12-15)</translation>
    </message>
    <message>
        <source>--normalize=loudness does not apply to the Original audio row: its sound is kept as downloaded</source>
        <translation>--normalize=loudness no se aplica a la fila «Original audio»: su sonido se conserva tal como se descargó</translation>
    </message>
    <message>
        <source>--normalize=replaygain applies to the MP3, FLAC, OGG, Original audio and modern (12-15) rows only</source>
        <translation>--normalize=replaygain solo se aplica a las filas MP3, FLAC, OGG, Original audio y las modernas (12-15)</translation>
    </message>
    <message>
        <source>--quality needs an index or a label</source>
        <translation>--quality necesita un índice o una etiqueta</translation>
    </message>
    <message>
        <source>--to needs a folder</source>
        <translation>--to necesita una carpeta</translation>
    </message>
    <message>
        <source>--items takes video numbers from 1, as in 1-5,8</source>
        <translation>--items admite números de vídeo desde 1, como 1-5,8</translation>
    </message>
    <message>
        <source>--items and --entry exclude each other</source>
        <translation>--items y --entry se excluyen mutuamente</translation>
    </message>
    <message>
        <source>--entry takes one address; --items chooses videos of a page</source>
        <translation>--entry admite una sola dirección; --items elige vídeos de una página</translation>
    </message>
    <message>
        <source>--connections takes a number from 1 to %1</source>
        <translation>--connections admite un número del 1 al %1</translation>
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
                     de un vídeo de YouTube, las partes que marcaron los
                     espectadores de SponsorBlock: como capítulos o recortadas
  --sponsor-categories LIST
                     cuáles (por defecto sponsor,selfpromo,interaction; también
                     intro, outro, preview, music_offtopic, filler; o all)
  --sponsor-api URL  lista de segmentos (por defecto https://sponsor.ajay.app)
</translation>
    </message>
    <message>
        <source>  --proxy-ca FILE    a proxy may be https://HOST:PORT too (TLS to the proxy):
                     trust the PEM authorities of FILE for its certificate,
                     besides the system&apos;s (default: ca-file of proxy.cfg)
</source>
        <translation>  --proxy-ca FILE    también un proxy https://HOST:PORT (TLS al proxy):
                     confiar en las autoridades PEM de FILE para su certificado,
                     además de las del sistema (por defecto: ca-file de
                     proxy.cfg)
</translation>
    </message>
    <message>
        <source>--proxy-ca: cannot read %1</source>
        <translation>--proxy-ca: no se puede leer %1</translation>
    </message>
</context>
<context>
    <name>CliDownload</name>
    <message>
        <source>tavrix-cli: the target folder does not exist: %1</source>
        <translation>tavrix-cli: la carpeta de destino no existe: %1</translation>
    </message>
    <message>
        <source>tavrix-cli: the page offers no quality %1; it offers: %2</source>
        <translation>tavrix-cli: la página no ofrece la calidad %1; ofrece: %2</translation>
    </message>
    <message>
        <source>the page gives no title to name the file by</source>
        <translation>la página no da ningún título con el que nombrar el archivo</translation>
    </message>
</context>
<context>
    <name>CliExtras</name>
    <message>
        <source>--subs takes language codes, as in en,de, or all</source>
        <translation>--subs admite códigos de idioma, como en,de, o all</translation>
    </message>
    <message>
        <source>--section takes START-END, each [[h:]m:]s, END also end, START before END, as in 1:30-3:45</source>
        <translation>--section admite INICIO-FIN, cada uno [[h:]m:]s, FIN también end, INICIO antes que FIN, como 1:30-3:45</translation>
    </message>
    <message>
        <source>--split-chapters and --subs-only exclude each other</source>
        <translation>--split-chapters y --subs-only se excluyen mutuamente</translation>
    </message>
    <message>
        <source>--auto-subs, --subs-beside and --subs-only need --subs LANGS</source>
        <translation>--auto-subs, --subs-beside y --subs-only necesitan --subs IDIOMAS</translation>
    </message>
</context>
<context>
    <name>CliHistory</name>
    <message>
        <source>cannot write the history</source>
        <translation>no se puede escribir el historial</translation>
    </message>
    <message numerus="yes">
        <source>tavrix-cli: %n entries forgotten</source>
        <translation>
            <numerusform>tavrix-cli: %n entrada olvidada</numerusform>
            <numerusform>tavrix-cli: %n entradas olvidadas</numerusform>
        </translation>
    </message>
    <message>
        <source>the history has no entry %1</source>
        <translation>el historial no tiene la entrada %1</translation>
    </message>
    <message>
        <source>cannot read %1: %2</source>
        <translation>no se puede leer %1: %2</translation>
    </message>
    <message numerus="yes">
        <source>tavrix-cli: %n videos imported</source>
        <translation>
            <numerusform>tavrix-cli: %n vídeo importado</numerusform>
            <numerusform>tavrix-cli: %n vídeos importados</numerusform>
        </translation>
    </message>
    <message>
        <source>cannot write %1: %2</source>
        <translation>no se puede escribir %1: %2</translation>
    </message>
</context>
<context>
    <name>CliJob</name>
    <message>
        <source>tavrix-cli: warning: %1; downloads are not recorded</source>
        <translation>tavrix-cli: aviso: %1; las descargas no se registran</translation>
    </message>
    <message>
        <source>tavrix-cli: warning: %1</source>
        <translation>tavrix-cli: aviso: %1</translation>
    </message>
</context>
<context>
    <name>CliOutput</name>
    <message>
        <source>Video (--video N):</source>
        <translation>Vídeo (--video N):</translation>
    </message>
    <message>
        <source>Audio only (--audio N):</source>
        <translation>Solo audio (--audio N):</translation>
    </message>
</context>
<context>
    <name>CliQueue</name>
    <message>
        <source>tavrix-cli: cannot read the batch file %1: %2</source>
        <translation>tavrix-cli: no se puede leer el archivo de direcciones %1: %2</translation>
    </message>
    <message>
        <source>tavrix-cli: waiting for another Tavrix job to end ...</source>
        <translation>tavrix-cli: esperando a que termine otro trabajo de Tavrix ...</translation>
    </message>
    <message>
        <source>tavrix-cli: waiting for another tavrix-cli queue to end ...</source>
        <translation>tavrix-cli: esperando a que termine otra cola de tavrix-cli ...</translation>
    </message>
    <message>
        <source>cannot lock %1: %2</source>
        <translation>no se puede bloquear %1: %2</translation>
    </message>
    <message>
        <source>tavrix-cli: the batch file holds no address</source>
        <translation>tavrix-cli: el archivo de direcciones no contiene ninguna dirección</translation>
    </message>
    <message numerus="yes">
        <source>the page holds %n videos, none of them numbered %1</source>
        <translation>
            <numerusform>la página contiene %n vídeo, ninguno con el número %1</numerusform>
            <numerusform>la página contiene %n vídeos, ninguno con el número %1</numerusform>
        </translation>
    </message>
    <message>
        <source>tavrix-cli: failed: %1: %2</source>
        <translation>tavrix-cli: falló: %1: %2</translation>
    </message>
    <message>
        <source>tavrix-cli: trying again: %1 (it failed: %2)</source>
        <translation>tavrix-cli: reintentando: %1 (falló: %2)</translation>
    </message>
    <message>
        <source>tavrix-cli: nothing to resume</source>
        <translation>tavrix-cli: no hay nada que reanudar</translation>
    </message>
    <message>
        <source>tavrix-cli: %1 removed from the queue</source>
        <translation>tavrix-cli: %1 quitadas de la cola</translation>
    </message>
    <message>
        <source>tavrix-cli: %1 of %2 downloaded</source>
        <translation>tavrix-cli: %1 de %2 descargadas</translation>
    </message>
    <message>
        <source>; failed: %1</source>
        <translation>; fallidas: %1</translation>
    </message>
    <message>
        <source>; %1 left for tavrix-cli resume</source>
        <translation>; quedan %1 para tavrix-cli resume</translation>
    </message>
    <message>
        <source> (%1 bytes kept)</source>
        <translation> (%1 bytes conservados)</translation>
    </message>
    <message>
        <source>unknown error</source>
        <translation>error desconocido</translation>
    </message>
    <message>
        <source>tavrix-cli: warning: %1</source>
        <translation>tavrix-cli: aviso: %1</translation>
    </message>
</context>
<context>
    <name>CliYtdlp</name>
    <message>
        <source>never</source>
        <translation>nunca</translation>
    </message>
    <message>
        <source>yt-dlp in use: none (%1)</source>
        <translation>yt-dlp en uso: ninguno (%1)</translation>
    </message>
    <message>
        <source>yt-dlp in use: %1</source>
        <translation>yt-dlp en uso: %1</translation>
    </message>
    <message>
        <source>from: %1</source>
        <translation>origen: %1</translation>
    </message>
    <message>
        <source>version: %1, %2 days old</source>
        <translation>versión: %1, de hace %2 días</translation>
    </message>
    <message>
        <source>version: unknown (--version named none)</source>
        <translation>versión: desconocida (--version no indicó ninguna)</translation>
    </message>
    <message>
        <source>updated: yt-dlp %1 from %2, %3</source>
        <translation>actualizado: yt-dlp %1 desde %2, %3</translation>
    </message>
    <message>
        <source>last check: %1%2</source>
        <translation>última comprobación: %1%2</translation>
    </message>
    <message>
        <source>tavrix-cli: yt-dlp not updated: %1</source>
        <translation>tavrix-cli: yt-dlp no actualizado: %1</translation>
    </message>
    <message>
        <source>tavrix-cli: ytdlp takes one of: update, status</source>
        <translation>tavrix-cli: ytdlp admite uno de: update, status</translation>
    </message>
</context>
<context>
    <name>DownloadNotices</name>
    <message>
        <source>Saved: %1</source>
        <translation>Guardado: %1</translation>
    </message>
    <message>
        <source>Download failed: %1</source>
        <translation>Descarga fallida: %1</translation>
    </message>
    <message>
        <source>1 download finished</source>
        <translation>1 descarga terminada</translation>
    </message>
    <message numerus="yes">
        <source>%n downloads finished</source>
        <translation>
            <numerusform>%n descarga terminada</numerusform>
            <numerusform>%n descargas terminadas</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>, %n failed</source>
        <translation>
            <numerusform>, %n fallida</numerusform>
            <numerusform>, %n fallidas</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>DownloadOptions</name>
    <message>
        <source>&amp;Automatic captions where a language has no subtitles</source>
        <translation>Subtítulos &amp;automáticos donde un idioma no tiene subtítulos</translation>
    </message>
    <message>
        <source>Subtitles &amp;beside the file, not embedded</source>
        <translation>Subtítulos &amp;junto al archivo, no incrustados</translation>
    </message>
    <message>
        <source>Subtitles &amp;only, no video or sound</source>
        <translation>S&amp;olo subtítulos, sin vídeo ni sonido</translation>
    </message>
    <message>
        <source>&amp;Embed chapters</source>
        <translation>&amp;Incrustar capítulos</translation>
    </message>
    <message>
        <source>One &amp;file per chapter, in a folder named after the title</source>
        <translation>Un arc&amp;hivo por capítulo, en una carpeta con el nombre del título</translation>
    </message>
    <message>
        <source>none; en, de; or all</source>
        <translation>ninguno; en, de; o all</translation>
    </message>
    <message>
        <source>Subtitle languages</source>
        <translation>Idiomas de los subtítulos</translation>
    </message>
    <message>
        <source>Language codes separated by commas, or all; empty for no subtitles</source>
        <translation>Códigos de idioma separados por comas, o all; vacío para ningún subtítulo</translation>
    </message>
    <message>
        <source>the whole video; 1:30-3:45; 45:00-end</source>
        <translation>el vídeo entero; 1:30-3:45; 45:00-end</translation>
    </message>
    <message>
        <source>Section</source>
        <translation>Fragmento</translation>
    </message>
    <message>
        <source>&amp;Subtitle languages:</source>
        <translation>Idiomas de los &amp;subtítulos:</translation>
    </message>
    <message>
        <source>Sec&amp;tion:</source>
        <translation>&amp;Fragmento:</translation>
    </message>
    <message>
        <source>Write language codes separated by commas (en, de), or all</source>
        <translation>Escriba códigos de idioma separados por comas (en, de), o all</translation>
    </message>
    <message>
        <source>Write START-END, each [[h:]m:]s, as in 1:30-3:45; END may be end</source>
        <translation>Escriba INICIO-FIN, cada uno [[h:]m:]s, como 1:30-3:45; FIN puede ser end</translation>
    </message>
    <message>
        <source>Empty for the whole video</source>
        <translation>Vacío para el vídeo entero</translation>
    </message>
    <message>
        <source>Left as they are</source>
        <translation>Dejarlos como están</translation>
    </message>
    <message>
        <source>Marked as chapters</source>
        <translation>Marcarlos como capítulos</translation>
    </message>
    <message>
        <source>Cut out</source>
        <translation>Recortarlos</translation>
    </message>
    <message>
        <source>Sponsor segments</source>
        <translation>Segmentos de patrocinio</translation>
    </message>
    <message>
        <source>Parts of a YouTube video that SponsorBlock&apos;s viewers marked, asked of its segment list when chosen</source>
        <translation>Partes de un vídeo de YouTube que marcaron los espectadores de SponsorBlock; se consultan en su lista de segmentos si se eligen</translation>
    </message>
    <message>
        <source>Sponsor segment categories</source>
        <translation>Categorías de los segmentos de patrocinio</translation>
    </message>
    <message>
        <source>S&amp;ponsor segments:</source>
        <translation>Segmentos de &amp;patrocinio:</translation>
    </message>
    <message>
        <source>Se&amp;gment categories:</source>
        <translation>&amp;Categorías de segmentos:</translation>
    </message>
    <message>
        <source>Write categories separated by commas, of %1; or all</source>
        <translation>Escriba categorías separadas por comas, de %1; o all</translation>
    </message>
    <message>
        <source>Categories separated by commas, or all</source>
        <translation>Categorías separadas por comas, o all</translation>
    </message>
</context>
<context>
    <name>EngineText</name>
    <message>
        <source>% Downloading file...</source>
        <translation>% Descargando archivo...</translation>
    </message>
    <message>
        <source>% Extracting Audio...</source>
        <translation>% Extrayendo audio...</translation>
    </message>
    <message>
        <source>% Converting Video Format...</source>
        <translation>% Convirtiendo formato de vídeo...</translation>
    </message>
    <message>
        <source>% Normalizing audio...</source>
        <translation>% Normalizando audio...</translation>
    </message>
    <message>
        <source>STATUS: Normalizando</source>
        <translation>ESTADO: Normalizando</translation>
    </message>
    <message>
        <source>STATUS : No Video Found...</source>
        <translation>ESTADO : No se encontró ningún vídeo...</translation>
    </message>
    <message>
        <source>Step%1/%2</source>
        <translation>Paso%1/%2</translation>
    </message>
</context>
<context>
    <name>FailureText</name>
    <message>
        <source>STATUS: ERROR DOWNLOADING. Press CANCEL and CHECK URL Again.</source>
        <translation>ESTADO: ERROR AL DESCARGAR. Pulse CANCELAR y vuelva a COMPROBAR URL.</translation>
    </message>
    <message>
        <source>STATUS: ERROR: %1</source>
        <translation>ESTADO: ERROR: %1</translation>
    </message>
    <message>
        <source>STATUS: Saved in %1 (download folder: %2)</source>
        <translation>ESTADO: Guardado en %1 (carpeta de descargas: %2)</translation>
    </message>
    <message>
        <source>failure: the page at %1 is not a watch page (it links to no video of the site), so there is nothing to download from it.</source>
        <translation>fallo: la página %1 no es una página de vídeo (no enlaza ningún vídeo del sitio), así que no hay nada que descargar de ella.</translation>
    </message>
</context>
<context>
    <name>FormatTable</name>
    <message>
        <source>Without Convert (Same as Downloaded)</source>
        <translation>Sin convertir (igual que la descarga)</translation>
    </message>
    <message>
        <source>AVi (XVID) Same Quality as Original Video</source>
        <translation>AVI (XVID) calidad del original</translation>
    </message>
    <message>
        <source>AVI (DVIX 5) Same Quality as Original Video</source>
        <translation>AVI (DVIX 5) calidad del original</translation>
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
        <translation>3GP (móvil) 176 x 144 (baja calidad)</translation>
    </message>
    <message>
        <source>3GP (Mobile) 352 x 288 (High Quality)</source>
        <translation>3GP (móvil) 352 x 288 (alta calidad)</translation>
    </message>
    <message>
        <source>MP3  320 (Best Quality) </source>
        <translation>MP3  320 (máxima calidad) </translation>
    </message>
    <message>
        <source>MP3  192 (High Quality) </source>
        <translation>MP3  192 (alta calidad) </translation>
    </message>
    <message>
        <source>MP3  128 (Mid Quality)</source>
        <translation>MP3  128 (calidad media)</translation>
    </message>
    <message>
        <source>MP3  96   (Low Quality)</source>
        <translation>MP3  96   (baja calidad)</translation>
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
        <translation>Audio original</translation>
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
        <translation>FLAC (resolución de la fuente)</translation>
    </message>
</context>
<context>
    <name>HistoryDialog</name>
    <message>
        <source>History</source>
        <translation>Historial</translation>
    </message>
    <message>
        <source>Search the history</source>
        <translation>Buscar en el historial</translation>
    </message>
    <message>
        <source>title, address or file</source>
        <translation>título, dirección o archivo</translation>
    </message>
    <message>
        <source>&amp;Search:</source>
        <translation>&amp;Buscar:</translation>
    </message>
    <message>
        <source>Downloads in the history</source>
        <translation>Descargas del historial</translation>
    </message>
    <message>
        <source>History status</source>
        <translation>Estado del historial</translation>
    </message>
    <message>
        <source>&amp;Open</source>
        <translation>&amp;Abrir</translation>
    </message>
    <message>
        <source>Open the file</source>
        <translation>Abrir el archivo</translation>
    </message>
    <message>
        <source>Show in &amp;folder</source>
        <translation>Mostrar en la &amp;carpeta</translation>
    </message>
    <message>
        <source>Show the file in its folder</source>
        <translation>Mostrar el archivo en su carpeta</translation>
    </message>
    <message>
        <source>Download &amp;again</source>
        <translation>Descargar de &amp;nuevo</translation>
    </message>
    <message>
        <source>Download the page again</source>
        <translation>Descargar la página de nuevo</translation>
    </message>
    <message>
        <source>For&amp;get</source>
        <translation>&amp;Olvidar</translation>
    </message>
    <message>
        <source>Forget the entry (the file stays)</source>
        <translation>Olvidar la entrada (el archivo se queda)</translation>
    </message>
    <message>
        <source>No program could be started to open %1</source>
        <translation>No se pudo iniciar ningún programa para abrir %1</translation>
    </message>
    <message>
        <source>Added to the downloads: %1</source>
        <translation>Añadido a las descargas: %1</translation>
    </message>
    <message>
        <source>The entry could not be removed from the history</source>
        <translation>No se pudo quitar la entrada del historial</translation>
    </message>
</context>
<context>
    <name>HistoryModel</name>
    <message>
        <source>yt-dlp&apos;s archive</source>
        <translation>archivo de registro de yt-dlp</translation>
    </message>
    <message>
        <source>present</source>
        <translation>presente</translation>
    </message>
    <message>
        <source>gone</source>
        <translation>ya no está</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>Título</translation>
    </message>
    <message>
        <source>Format</source>
        <translation>Formato</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Fecha</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Tamaño</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Archivo</translation>
    </message>
</context>
<context>
    <name>InputText</name>
    <message>
        <source>No download folder is given.</source>
        <translation>No se ha indicado ninguna carpeta de descargas.</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>STATUS: Ready to Download ...</source>
        <translation>ESTADO: Listo para descargar ...</translation>
    </message>
    <message>
        <source>No video Found</source>
        <translation>No se encontró ningún vídeo</translation>
    </message>
    <message>
        <source>STATUS: No videos Found...</source>
        <translation>ESTADO: No se encontraron vídeos...</translation>
    </message>
    <message>
        <source>(no title)</source>
        <translation>(sin título)</translation>
    </message>
    <message numerus="yes">
        <source>The page holds %n videos; the qualities are those of video %1:</source>
        <translation>
            <numerusform>La página contiene %n vídeo; las calidades son las del vídeo %1:</numerusform>
            <numerusform>La página contiene %n vídeos; las calidades son las del vídeo %1:</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 already exists.
Do you want to replace it?</source>
        <translation>%1 ya existe.
¿Desea reemplazarlo?</translation>
    </message>
    <message>
        <source>cannot save the log as %1: %2</source>
        <translation>no se puede guardar el registro como %1: %2</translation>
    </message>
    <message>
        <source>The user&apos;s guide %1 was found neither beside the program (%2) nor in the data folders (tavrix/%1).</source>
        <translation>No se encontró la guía del usuario %1 ni junto al programa (%2) ni en las carpetas de datos (tavrix/%1).</translation>
    </message>
    <message>
        <source>No program to show PDF files could be started. The user&apos;s guide is %1</source>
        <translation>No se pudo iniciar ningún programa para ver archivos PDF. La guía del usuario es %1</translation>
    </message>
    <message>
        <source>No web browser could be started. The donation page is %1</source>
        <translation>No se pudo iniciar ningún navegador web. La página de donativos es %1</translation>
    </message>
    <message>
        <source>1. YouTube URL:</source>
        <translation>1. URL de YouTube:</translation>
    </message>
    <message>
        <source>STATUS: Download Cancelled...</source>
        <translation>ESTADO: Descarga cancelada...</translation>
    </message>
    <message>
        <source>STATUS: READY</source>
        <translation>ESTADO: LISTO</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is neither &quot;%2&quot; nor &quot;%3&quot;</source>
        <translation>«%1» no es ni «%2» ni «%3»</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not one of the formats</source>
        <translation>«%1» no es ninguno de los formatos</translation>
    </message>
    <message>
        <source>STATUS: Errors. See Red markers and correct ...</source>
        <translation>ESTADO: Errores. Revise las marcas rojas y corrija ...</translation>
    </message>
    <message>
        <source>no quality entry is selected</source>
        <translation>no hay ninguna calidad seleccionada</translation>
    </message>
    <message>
        <source>STATUS: Starting Download ...</source>
        <translation>ESTADO: Iniciando la descarga ...</translation>
    </message>
    <message>
        <source>Empezamos ...</source>
        <translation>Empezamos ...</translation>
    </message>
    <message>
        <source>STATUS: No video is ticked in the list</source>
        <translation>ESTADO: No hay ningún vídeo marcado en la lista</translation>
    </message>
    <message numerus="yes">
        <source>STATUS: %n videos added to the downloads</source>
        <translation>
            <numerusform>ESTADO: %n vídeo añadido a las descargas</numerusform>
            <numerusform>ESTADO: %n vídeos añadidos a las descargas</numerusform>
        </translation>
    </message>
    <message>
        <source>STATUS: Only http and https addresses can be checked</source>
        <translation>ESTADO: Solo se pueden comprobar direcciones http y https</translation>
    </message>
    <message>
        <source>CHECKING URL, PLEASE WAIT...</source>
        <translation>COMPROBANDO URL, ESPERE...</translation>
    </message>
    <message>
        <source>Check Url</source>
        <translation>Comprobar</translation>
    </message>
    <message>
        <source>2. Title:</source>
        <translation>2. Título:</translation>
    </message>
    <message>
        <source>3. Select Download Quality:</source>
        <translation>3. Elija la calidad de descarga:</translation>
    </message>
    <message>
        <source>4. Select Download Format:     (Video or Audio only)</source>
        <translation>4. Elija el formato de descarga:     (Vídeo o solo audio)</translation>
    </message>
    <message>
        <source>Video </source>
        <translation>Vídeo </translation>
    </message>
    <message>
        <source>Audio only </source>
        <translation>Solo audio </translation>
    </message>
    <message>
        <source>Video File Options</source>
        <translation>Opciones del archivo de vídeo</translation>
    </message>
    <message>
        <source>Video Convert</source>
        <translation>Convertir</translation>
    </message>
    <message>
        <source>Audio Output Options</source>
        <translation>Opciones de salida de audio</translation>
    </message>
    <message>
        <source>Format</source>
        <translation>Formato</translation>
    </message>
    <message>
        <source>Normalize Audio (Only MP3 and WAV files)</source>
        <translation>Normalizar audio (solo MP3 y WAV)</translation>
    </message>
    <message>
        <source>5. Download to:</source>
        <translation>5. Descargar en:</translation>
    </message>
    <message>
        <source>Select Dir</source>
        <translation>Carpeta...</translation>
    </message>
    <message>
        <source>Step 1/4</source>
        <translation>Paso 1/4</translation>
    </message>
    <message>
        <source>Show log</source>
        <translation>Ver registro</translation>
    </message>
    <message>
        <source>6. Progress Download::</source>
        <translation>6. Progreso de la descarga:</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>Descargar</translation>
    </message>
    <message>
        <source>You can make a donation if you would like to support our work. Thanks!</source>
        <translation>Si quiere apoyar nuestro trabajo, puede hacer un donativo. ¡Gracias!</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Cerrar</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Ayuda</translation>
    </message>
    <message>
        <source>Check this video</source>
        <translation>Comprobar este vídeo</translation>
    </message>
    <message>
        <source>Add ticked</source>
        <translation>Añadir marcados</translation>
    </message>
    <message>
        <source>Add all</source>
        <translation>Añadir todos</translation>
    </message>
    <message>
        <source>Save log</source>
        <translation>Guardar registro</translation>
    </message>
    <message>
        <source>Address</source>
        <translation>Dirección</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>Título</translation>
    </message>
    <message>
        <source>Quality</source>
        <translation>Calidad</translation>
    </message>
    <message>
        <source>Folder</source>
        <translation>Carpeta</translation>
    </message>
    <message>
        <source>Checking the address</source>
        <translation>Comprobando la dirección</translation>
    </message>
    <message>
        <source>Donate</source>
        <translation>Donar</translation>
    </message>
    <message>
        <source>Log</source>
        <translation>Registro</translation>
    </message>
    <message>
        <source>Videos on the page</source>
        <translation>Vídeos de la página</translation>
    </message>
    <message>
        <source>Hide log</source>
        <translation>Ocultar registro</translation>
    </message>
    <message>
        <source>STATUS: Saved: %1</source>
        <translation>ESTADO: Guardado: %1</translation>
    </message>
    <message>
        <source>an unexpected failure</source>
        <translation>un fallo inesperado</translation>
    </message>
    <message>
        <source>Error: %1</source>
        <translation>Error: %1</translation>
    </message>
    <message>
        <source>STATUS: ERROR</source>
        <translation>ESTADO: ERROR</translation>
    </message>
    <message>
        <source>Saved: %1</source>
        <translation>Guardado: %1</translation>
    </message>
    <message>
        <source>The folder %1 was removed during the download, so the file was kept as %2.
Make the folder again and move the file there?</source>
        <translation>La carpeta %1 se eliminó durante la descarga, así que el archivo se guardó como %2.
¿Crear la carpeta de nuevo y mover allí el archivo?</translation>
    </message>
    <message>
        <source>cannot create the folder %1; the file stays as %2</source>
        <translation>no se puede crear la carpeta %1; el archivo queda como %2</translation>
    </message>
    <message>
        <source>%1 MB</source>
        <translation>%1 MB</translation>
    </message>
    <message>
        <source>waiting</source>
        <translation>en espera</translation>
    </message>
    <message>
        <source>checking</source>
        <translation>comprobando</translation>
    </message>
    <message>
        <source>downloading %1 %</source>
        <translation>descargando %1 %</translation>
    </message>
    <message>
        <source>converting %1 %</source>
        <translation>convirtiendo %1 %</translation>
    </message>
    <message>
        <source>done</source>
        <translation>hecho</translation>
    </message>
    <message>
        <source>failed</source>
        <translation>fallido</translation>
    </message>
    <message>
        <source>cancelled, %1 kept</source>
        <translation>cancelado, %1 conservados</translation>
    </message>
    <message>
        <source>cancelled</source>
        <translation>cancelado</translation>
    </message>
    <message>
        <source>paused, %1 kept</source>
        <translation>en pausa, %1 conservados</translation>
    </message>
    <message>
        <source>paused</source>
        <translation>en pausa</translation>
    </message>
    <message>
        <source>first quality</source>
        <translation>primera calidad</translation>
    </message>
    <message>
        <source>%1 to %2</source>
        <translation>%1 a %2</translation>
    </message>
    <message>
        <source>The queue could not be saved: %1</source>
        <translation>No se pudo guardar la cola: %1</translation>
    </message>
    <message>
        <source>No program to open the file could be started. The file is %1</source>
        <translation>No se pudo iniciar ningún programa para abrir el archivo. El archivo es %1</translation>
    </message>
    <message>
        <source>Remove &quot;%1&quot;?</source>
        <translation>¿Quitar «%1»?</translation>
    </message>
    <message>
        <source>It is stopped, and what it has fetched is deleted.</source>
        <translation>Se detiene, y lo que ha descargado se borra.</translation>
    </message>
    <message>
        <source>The %1 fetched so far are deleted.</source>
        <translation>Se borran los %1 descargados hasta ahora.</translation>
    </message>
    <message>
        <source>A download is running.</source>
        <translation>Hay una descarga en curso.</translation>
    </message>
    <message numerus="yes">
        <source>%n downloads are running.</source>
        <translation>
            <numerusform>Hay %n descarga en curso.</numerusform>
            <numerusform>Hay %n descargas en curso.</numerusform>
        </translation>
    </message>
    <message>
        <source>Stop and close?
What they have fetched is kept: they wait in the list, paused, and continue when resumed at the next start.</source>
        <translation>¿Detener y cerrar?
Lo descargado se conserva: esperan en la lista, en pausa, y continúan cuando se reanudan en el próximo inicio.</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Configuración</translation>
    </message>
    <message>
        <source>The settings could not be written to %1</source>
        <translation>No se pudo escribir la configuración en %1</translation>
    </message>
    <message>
        <source>Download options...</source>
        <translation>Opciones de descarga...</translation>
    </message>
    <message>
        <source>Download options</source>
        <translation>Opciones de descarga</translation>
    </message>
    <message>
        <source>STATUS: Added to the downloads again: %1</source>
        <translation>STATUS: Añadido de nuevo a las descargas: %1</translation>
    </message>
    <message>
        <source>History</source>
        <translation>Historial</translation>
    </message>
</context>
<context>
    <name>NormalizeMenu</name>
    <message>
        <source>Peak to full scale (MP3 and WAV)</source>
        <translation>Pico a escala completa (MP3 y WAV)</translation>
    </message>
    <message>
        <source>Loudness -14 LUFS (streaming services)</source>
        <translation>Sonoridad -14 LUFS (servicios de streaming)</translation>
    </message>
    <message>
        <source>Loudness -16 LUFS</source>
        <translation>Sonoridad -16 LUFS</translation>
    </message>
    <message>
        <source>Loudness -18 LUFS</source>
        <translation>Sonoridad -18 LUFS</translation>
    </message>
    <message>
        <source>Loudness -23 LUFS (broadcast)</source>
        <translation>Sonoridad -23 LUFS (radiodifusión)</translation>
    </message>
    <message>
        <source>ReplayGain tags only (samples unchanged)</source>
        <translation>Solo etiquetas ReplayGain (muestras sin cambios)</translation>
    </message>
    <message>
        <source>Normalize mode: %1 (right-click to change)</source>
        <translation>Modo de normalización: %1 (clic derecho para cambiarlo)</translation>
    </message>
    <message>
        <source>Cannot write %1</source>
        <translation>No se puede escribir %1</translation>
    </message>
    <message>
        <source>Write tags (title, artist, date, page)</source>
        <translation>Escribir etiquetas (título, artista, fecha, página)</translation>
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
        <translation>Título</translation>
    </message>
    <message>
        <source>Format</source>
        <translation>Formato</translation>
    </message>
    <message>
        <source>State</source>
        <translation>Estado</translation>
    </message>
    <message>
        <source>Progress</source>
        <translation>Progreso</translation>
    </message>
    <message>
        <source>Cause</source>
        <translation>Causa</translation>
    </message>
</context>
<context>
    <name>QueuePanel</name>
    <message>
        <source>&amp;Downloads:</source>
        <translation>&amp;Descargas:</translation>
    </message>
    <message>
        <source>Downloads</source>
        <translation>Descargas</translation>
    </message>
    <message>
        <source>Cancel item</source>
        <translation>Cancelar descarga</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Quitar</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Reintentar</translation>
    </message>
    <message>
        <source>Resume</source>
        <translation>Reanudar</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Abrir</translation>
    </message>
    <message>
        <source>Show in folder</source>
        <translation>Mostrar en carpeta</translation>
    </message>
    <message>
        <source>Resume all</source>
        <translation>Reanudar todas</translation>
    </message>
    <message>
        <source>Clear finished</source>
        <translation>Quitar terminadas</translation>
    </message>
</context>
<context>
    <name>SettingsDialog</name>
    <message>
        <source>Settings</source>
        <translation>Configuración</translation>
    </message>
    <message>
        <source>Connections per download</source>
        <translation>Conexiones por descarga</translation>
    </message>
    <message>
        <source>&amp;Connections per download:</source>
        <translation>&amp;Conexiones por descarga:</translation>
    </message>
    <message>
        <source>Downloads at once</source>
        <translation>Descargas a la vez</translation>
    </message>
    <message>
        <source>&amp;Downloads at once:</source>
        <translation>&amp;Descargas a la vez:</translation>
    </message>
    <message>
        <source>Speed limit</source>
        <translation>Límite de velocidad</translation>
    </message>
    <message>
        <source>none (for example 500K or 2M)</source>
        <translation>ninguno (por ejemplo 500K o 2M)</translation>
    </message>
    <message>
        <source>Speed &amp;limit (bytes a second):</source>
        <translation>&amp;Límite de velocidad (bytes por segundo):</translation>
    </message>
    <message>
        <source>Proxy</source>
        <translation>Proxy</translation>
    </message>
    <message>
        <source>the environment&apos;s (or http://HOST:PORT, socks5://..., none)</source>
        <translation>el del entorno (o http://HOST:PORT, socks5://..., none)</translation>
    </message>
    <message>
        <source>&amp;Proxy:</source>
        <translation>&amp;Proxy:</translation>
    </message>
    <message>
        <source>Normalise mode</source>
        <translation>Modo de normalización</translation>
    </message>
    <message>
        <source>Peak to full scale</source>
        <translation>Pico a escala completa</translation>
    </message>
    <message>
        <source>Loudness</source>
        <translation>Sonoridad</translation>
    </message>
    <message>
        <source>ReplayGain tags only</source>
        <translation>Solo etiquetas ReplayGain</translation>
    </message>
    <message>
        <source>&amp;Normalise mode:</source>
        <translation>Modo de &amp;normalización:</translation>
    </message>
    <message>
        <source>Target loudness in LUFS</source>
        <translation>Sonoridad objetivo en LUFS</translation>
    </message>
    <message>
        <source>&amp;Target loudness (LUFS):</source>
        <translation>Sonoridad &amp;objetivo (LUFS):</translation>
    </message>
    <message>
        <source>True-peak ceiling in dBTP</source>
        <translation>Techo de pico real en dBTP</translation>
    </message>
    <message>
        <source>C&amp;eiling (dBTP):</source>
        <translation>&amp;Techo (dBTP):</translation>
    </message>
    <message>
        <source>&amp;Write tags and cover</source>
        <translation>&amp;Escribir etiquetas y portada</translation>
    </message>
    <message>
        <source>Tags and cover</source>
        <translation>Etiquetas y portada</translation>
    </message>
    <message>
        <source>Cookies file for yt-dlp</source>
        <translation>Archivo de cookies para yt-dlp</translation>
    </message>
    <message>
        <source>Coo&amp;kies file:</source>
        <translation>Archivo de coo&amp;kies:</translation>
    </message>
    <message>
        <source>Browser yt-dlp takes cookies from</source>
        <translation>Navegador del que yt-dlp toma las cookies</translation>
    </message>
    <message>
        <source>Cookies from &amp;browser:</source>
        <translation>Cookies del na&amp;vegador:</translation>
    </message>
    <message>
        <source>Keep yt-dlp c&amp;urrent (a verified update once a day)</source>
        <translation>Mantener yt-dlp act&amp;ualizado (una actualización verificada al día)</translation>
    </message>
    <message>
        <source>Keep yt-dlp current</source>
        <translation>Mantener yt-dlp actualizado</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Idioma</translation>
    </message>
    <message>
        <source>The desktop&apos;s language</source>
        <translation>El idioma del escritorio</translation>
    </message>
    <message>
        <source>A change of language applies at the next start.</source>
        <translation>Un cambio de idioma se aplica en el próximo inicio.</translation>
    </message>
    <message>
        <source>Lan&amp;guage:</source>
        <translation>&amp;Idioma:</translation>
    </message>
    <message>
        <source>Problem</source>
        <translation>Problema</translation>
    </message>
    <message>
        <source>The speed limit is written as 500K or 2M (at least 1K), or left empty.</source>
        <translation>El límite de velocidad se escribe como 500K o 2M (al menos 1K), o se deja vacío.</translation>
    </message>
    <message>
        <source>Proxy: </source>
        <translation>Proxy: </translation>
    </message>
    <message>
        <source>Download folder</source>
        <translation>Carpeta de descargas</translation>
    </message>
    <message>
        <source>the desktop&apos;s download folder</source>
        <translation>la carpeta de descargas del escritorio</translation>
    </message>
    <message>
        <source>Browse...</source>
        <translation>Examinar...</translation>
    </message>
    <message>
        <source>Choose the download folder</source>
        <translation>Elegir la carpeta de descargas</translation>
    </message>
    <message>
        <source>Download &amp;folder:</source>
        <translation>Carpeta de descar&amp;gas:</translation>
    </message>
    <message>
        <source>Subtitle languages</source>
        <translation>Idiomas de subtítulos</translation>
    </message>
    <message>
        <source>none; en, de; or all</source>
        <translation>ninguno; en, de; o all</translation>
    </message>
    <message>
        <source>Language codes separated by commas, or all; empty for no subtitles</source>
        <translation>Códigos de idioma separados por comas, o all; vacío para ningún subtítulo</translation>
    </message>
    <message>
        <source>Subtitle l&amp;anguages:</source>
        <translation>Idiom&amp;as de subtítulos:</translation>
    </message>
    <message>
        <source>Automatic captions where a language has no subtitles</source>
        <translation>Subtítulos automáticos donde un idioma no tiene subtítulos</translation>
    </message>
    <message>
        <source>Automatic captions</source>
        <translation>Subtítulos automáticos</translation>
    </message>
    <message>
        <source>Subtitles as e&amp;xtra files beside the result, not embedded</source>
        <translation>Subtítulos como archivos aparte junto al resultado, &amp;sin incrustar</translation>
    </message>
    <message>
        <source>Subtitles beside the file</source>
        <translation>Subtítulos junto al archivo</translation>
    </message>
    <message>
        <source>E&amp;mbed chapters</source>
        <translation>Inc&amp;rustar capítulos</translation>
    </message>
    <message>
        <source>Embed chapters</source>
        <translation>Incrustar capítulos</translation>
    </message>
    <message>
        <source>One file per chapter (&amp;split)</source>
        <translation>Un arc&amp;hivo por capítulo (dividir)</translation>
    </message>
    <message>
        <source>One file per chapter</source>
        <translation>Un archivo por capítulo</translation>
    </message>
    <message>
        <source>Skip what is already downloaded</source>
        <translation>Omitir lo ya descargado</translation>
    </message>
    <message>
        <source>The videos of a page of several</source>
        <translation>Los vídeos de una página con varios</translation>
    </message>
    <message>
        <source>Every download</source>
        <translation>Todas las descargas</translation>
    </message>
    <message>
        <source>Never</source>
        <translation>Nunca</translation>
    </message>
    <message>
        <source>A video whose file the history knows is not downloaded again</source>
        <translation>Un vídeo cuyo archivo conoce el historial no se descarga de nuevo</translation>
    </message>
    <message>
        <source>Skip what is alread&amp;y downloaded:</source>
        <translation>Omitir lo &amp;ya descargado:</translation>
    </message>
    <message>
        <source>Download folder: </source>
        <translation>Carpeta de descargas: </translation>
    </message>
    <message>
        <source>Write the subtitle languages as codes separated by commas (en, de), or all.</source>
        <translation>Escriba los idiomas de los subtítulos como códigos separados por comas (en, de), o all.</translation>
    </message>
    <message>
        <source>Sponsor segments</source>
        <translation>Segmentos de patrocinio</translation>
    </message>
    <message>
        <source>Parts of a YouTube video that SponsorBlock&apos;s viewers marked; off unless chosen</source>
        <translation>Partes de un vídeo de YouTube que marcaron los espectadores de SponsorBlock; desactivado salvo que se elija</translation>
    </message>
    <message>
        <source>Sp&amp;onsor segments:</source>
        <translation>Seg&amp;mentos de patrocinio:</translation>
    </message>
    <message>
        <source>Sponsor segment categories</source>
        <translation>Categorías de los segmentos de patrocinio</translation>
    </message>
    <message>
        <source>Categories separated by commas, of %1; or all</source>
        <translation>Categorías separadas por comas, de %1; o all</translation>
    </message>
    <message>
        <source>Segment catego&amp;ries:</source>
        <translation>Categorías &amp;buscadas:</translation>
    </message>
    <message>
        <source>Segment list address</source>
        <translation>Dirección de la lista de segmentos</translation>
    </message>
    <message>
        <source>The http or https address of SponsorBlock&apos;s segment list or a mirror of it</source>
        <translation>La dirección http o https de la lista de segmentos de SponsorBlock o de una réplica</translation>
    </message>
    <message>
        <source>Segment l&amp;ist address:</source>
        <translation>Dirección &amp;web de la lista de segmentos:</translation>
    </message>
    <message>
        <source>Segment categories: %1</source>
        <translation>Categorías de segmentos: %1</translation>
    </message>
    <message>
        <source>Segment list address: write an http or https address with a host, and no user name, password, query or fragment.</source>
        <translation>Dirección de la lista de segmentos: escriba una dirección http o https con un host, sin usuario, contraseña, consulta ni fragmento.</translation>
    </message>
</context>
<context>
    <name>ShowInFolder</name>
    <message>
        <source>No file manager could be started. The file is %1</source>
        <translation>No se pudo iniciar ningún gestor de archivos. El archivo es %1</translation>
    </message>
</context>
<context>
    <name>UpdateNotice</name>
    <message>
        <source>Version %1       Date:%2</source>
        <translation>Versión %1       Fecha:%2</translation>
    </message>
    <message>
        <source>Do you want to go to download page ? </source>
        <translation>¿Desea ir a la página de descarga? </translation>
    </message>
    <message>
        <source>New Update Avaiable</source>
        <translation>Nueva actualización disponible</translation>
    </message>
</context>
<context>
    <name>YtdlpUpdateControl</name>
    <message>
        <source>Update yt-dlp</source>
        <translation>Actualizar yt-dlp</translation>
    </message>
    <message>
        <source>Fetch yt-dlp&apos;s latest release, check its signature and use it</source>
        <translation>Obtener la última versión de yt-dlp, comprobar su firma y usarla</translation>
    </message>
    <message>
        <source>yt-dlp not updated: %1</source>
        <translation>yt-dlp no actualizado: %1</translation>
    </message>
    <message>
        <source>yt-dlp %1 is installed and in use.</source>
        <translation>yt-dlp %1 está instalado y en uso.</translation>
    </message>
    <message>
        <source>yt-dlp is up to date: %1.</source>
        <translation>yt-dlp está al día: %1.</translation>
    </message>
    <message>
        <source>yt-dlp was not updated: %1.

The yt-dlp in use is unchanged.</source>
        <translation>yt-dlp no se actualizó: %1.

El yt-dlp en uso no cambia.</translation>
    </message>
</context>
<context>
    <name>tavrix</name>
    <message numerus="yes">
        <source>tavrix: %n argument(s) left out: only http and https addresses, at most %1 at a time</source>
        <translation>
            <numerusform>tavrix: %n argumento omitido: solo direcciones http y https, como mucho %1 a la vez</numerusform>
            <numerusform>tavrix: %n argumentos omitidos: solo direcciones http y https, como mucho %1 a la vez</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>tavrix-cli</name>
    <message>
        <source>Try &apos;tavrix-cli --help&apos; for more information.</source>
        <translation>Pruebe «tavrix-cli --help» para más información.</translation>
    </message>
</context>
</TS>
