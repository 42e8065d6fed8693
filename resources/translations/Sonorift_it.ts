<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="it">
<context>
    <name>AppleMusicTokenManager</name>
    <message>
        <source>No answer within %1 s</source>
        <translation>Nessuna risposta entro %1 s</translation>
    </message>
</context>
<context>
    <name>CustomTitleBar</name>
    <message>
        <source>About</source>
        <translation>Informazioni</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Lingua</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Aiuto</translation>
    </message>
    <message>
        <source>Support</source>
        <translation>Assistenza</translation>
    </message>
    <message>
        <source>Language Changed</source>
        <translation>Lingua modificata</translation>
    </message>
    <message>
        <source>Language has been changed.

The application will restart now.</source>
        <translation>La lingua è stata modificata.

L&apos;applicazione verrà riavviata ora.</translation>
    </message>
    <message>
        <source>Change Language</source>
        <translation>Cambia lingua</translation>
    </message>
    <message>
        <source>The new language takes effect after a restart, which stops the %1 downloads in progress.

Restart now?</source>
        <translation>La nuova lingua si applica dopo un riavvio, che interrompe i %1 download in corso.

Riavviare ora?</translation>
    </message>
</context>
<context>
    <name>FormatDialog</name>
    <message>
        <source>Output Settings</source>
        <translation>Impostazioni di uscita</translation>
    </message>
    <message>
        <source>🎵 Output Format</source>
        <translation>🎵 Formato di uscita</translation>
    </message>
    <message>
        <source>Audio Format</source>
        <translation>Formato audio</translation>
    </message>
    <message>
        <source>Most compatible</source>
        <translation>Il più compatibile</translation>
    </message>
    <message>
        <source>Lossless quality</source>
        <translation>Qualità lossless</translation>
    </message>
    <message>
        <source>Apple devices</source>
        <translation>Dispositivi Apple</translation>
    </message>
    <message>
        <source>iTunes format</source>
        <translation>Formato iTunes</translation>
    </message>
    <message>
        <source>Uncompressed</source>
        <translation>Non compresso</translation>
    </message>
    <message>
        <source>Quality:</source>
        <translation>Qualità:</translation>
    </message>
    <message>
        <source>Best (320 kbps)</source>
        <translation>Massima (320 kbps)</translation>
    </message>
    <message>
        <source>High (256 kbps)</source>
        <translation>Alta (256 kbps)</translation>
    </message>
    <message>
        <source>Medium (192 kbps)</source>
        <translation>Media (192 kbps)</translation>
    </message>
    <message>
        <source>Standard (128 kbps)</source>
        <translation>Standard (128 kbps)</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annulla</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Avvia</translation>
    </message>
</context>
<context>
    <name>LinkManager</name>
    <message>
        <source>配置错误</source>
        <translation>Errore di configurazione</translation>
    </message>
    <message>
        <source>无法加载页面链接。

请联系技术支持或重新安装软件。</source>
        <translation>Impossibile caricare il link della pagina.

Contatta l&apos;assistenza tecnica o reinstalla il programma.</translation>
    </message>
    <message>
        <source>无法打开浏览器</source>
        <translation>Impossibile aprire il browser</translation>
    </message>
    <message>
        <source>无法打开默认浏览器。

请手动复制链接访问：
%1</source>
        <translation>Impossibile aprire il browser predefinito.

Copia questo link e aprilo manualmente:
%1</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Paste Apple music link(s) here...</source>
        <translation>Incolla qui i link di Apple Music...</translation>
    </message>
    <message>
        <source>Select output folder...</source>
        <translation>Seleziona la cartella di destinazione...</translation>
    </message>
    <message>
        <source>About Sonorift</source>
        <translation>Informazioni su Sonorift</translation>
    </message>
    <message>
        <source>No conversion task

Add some music URLs starting from the music page</source>
        <translation>Nessuna conversione

Aggiungi link musicali dalla pagina Musica</translation>
    </message>
    <message>
        <source>Quillon - Apple Music Converter</source>
        <translation>Quillon - Convertitore Apple Music</translation>
    </message>
    <message>
        <source>  🎵  Music</source>
        <translation>  🎵  Musica</translation>
    </message>
    <message>
        <source>  🔄  Converting</source>
        <translation>  🔄  In corso</translation>
    </message>
    <message>
        <source>  ✅  Converted</source>
        <translation>  ✅  Completati</translation>
    </message>
    <message>
        <source>  ⚙️  Settings</source>
        <translation>  ⚙️  Impostazioni</translation>
    </message>
    <message>
        <source>Apple Music Converter</source>
        <translation>Convertitore Apple Music</translation>
    </message>
    <message>
        <source>Seamlessly Download &amp; Convert Apple Music: Songs, Albums, Playlists to MP3 and More!</source>
        <translation>Scarica e converti brani, album e playlist di Apple Music in MP3 e altro!</translation>
    </message>
    <message>
        <source>Browse</source>
        <translation>Sfoglia</translation>
    </message>
    <message>
        <source>Start Download</source>
        <translation>Scarica</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>Titolo</translation>
    </message>
    <message>
        <source>Artist</source>
        <translation>Artista</translation>
    </message>
    <message>
        <source>Album</source>
        <translation>Album</translation>
    </message>
    <message>
        <source>Duration</source>
        <translation>Durata</translation>
    </message>
    <message>
        <source>Clear All</source>
        <translation>Rimuovi</translation>
    </message>
    <message>
        <source>Notice</source>
        <translation>Avviso</translation>
    </message>
    <message>
        <source>请至少选择一项！</source>
        <translation>Seleziona almeno un elemento.</translation>
    </message>
    <message>
        <source>清空所有</source>
        <translation>Rimuovi</translation>
    </message>
    <message>
        <source>确定要删除 %1 个选中项吗？</source>
        <translation>Rimuovere dall&apos;elenco i %1 elementi selezionati?</translation>
    </message>
    <message>
        <source>总共: %1 | 已加载: %2 | 已选: %3</source>
        <translation>Totale: %1 | Caricati: %2 | Selezionati: %3</translation>
    </message>
    <message>
        <source>选择保存路径</source>
        <translation>Scegli la cartella di salvataggio</translation>
    </message>
    <message>
        <source>Attention</source>
        <translation>Attenzione</translation>
    </message>
    <message>
        <source>Links are still being resolved. Please wait until the current batch has started.</source>
        <translation>I link sono ancora in fase di analisi. Attendi l&apos;avvio del lotto corrente.</translation>
    </message>
    <message>
        <source>请输入歌曲或播放列表 URL！</source>
        <translation>Inserisci l&apos;URL di un brano o di una playlist.</translation>
    </message>
    <message>
        <source>请选择保存位置！</source>
        <translation>Scegli dove salvare i file.</translation>
    </message>
    <message>
        <source>无效的 URL</source>
        <translation>URL non valido</translation>
    </message>
    <message>
        <source>未找到有效的 Apple music URL！请检查您的 URL。</source>
        <translation>Nessun URL di Apple Music valido trovato. Controlla i link.</translation>
    </message>
    <message>
        <source>解析失败</source>
        <translation>Analisi non riuscita</translation>
    </message>
    <message>
        <source>无法从 %1 个 URL 解析任何歌曲。

可能的原因：
• 歌曲受 DRM 保护
• URL 无效或已过期
• 请尝试其他歌曲或检查您的链接。</source>
        <translation>Impossibile ottenere brani da %1 URL.

Possibili cause:
• Il brano è protetto da DRM
• L&apos;URL non è valido o è scaduto
• Prova un altro brano o controlla il link.</translation>
    </message>
    <message>
        <source>正在解析 URL</source>
        <translation>Analisi dei link</translation>
    </message>
    <message>
        <source>正在分析 %1 个音乐源</source>
        <translation>Analisi di %1 fonti musicali</translation>
    </message>
    <message>
        <source>正在解析 URL %1/%2</source>
        <translation>Analisi del link %1/%2</translation>
    </message>
    <message>
        <source>Waiting to download...</source>
        <translation>In attesa di download...</translation>
    </message>
    <message>
        <source>Downloading...</source>
        <translation>Download in corso...</translation>
    </message>
    <message>
        <source>Download completed</source>
        <translation>Download completato</translation>
    </message>
    <message>
        <source>Download failed</source>
        <translation>Download non riuscito</translation>
    </message>
    <message>
        <source>Downloads in Progress</source>
        <translation>Download in corso</translation>
    </message>
    <message>
        <source>There are %1 downloads in progress.

Are you sure you want to quit?
All active downloads will be cancelled.</source>
        <translation>Ci sono %1 download in corso.

Vuoi davvero uscire?
Tutti i download attivi verranno annullati.</translation>
    </message>
    <message>
        <source>Catalogue unavailable</source>
        <translation>Catalogo non disponibile</translation>
    </message>
    <message>
        <source>This build of Sonorift has no token endpoint configured, so it cannot reach the Apple Music catalogue.

To configure one, set SONORIFT_TOKEN_ENDPOINT_URL and SONORIFT_REQUEST_SIGNING_KEY as described in the section &quot;Build settings&quot; of the README.</source>
        <translation>Questa build di Sonorift non ha un endpoint del token configurato, quindi non può raggiungere il catalogo di Apple Music.

Per configurarne uno, imposta SONORIFT_TOKEN_ENDPOINT_URL e SONORIFT_REQUEST_SIGNING_KEY come descritto nella sezione «Build settings» del README.</translation>
    </message>
    <message>
        <source>The Apple Music catalogue service could not be reached, so no link was resolved. Your links were not checked.

Reason: %1

Check your internet connection and press Start Download again.</source>
        <translation>Non è stato possibile raggiungere il servizio del catalogo di Apple Music, quindi nessun link è stato analizzato. I tuoi link non sono stati controllati.

Motivo: %1

Controlla la connessione a Internet e premi di nuovo «Scarica».</translation>
    </message>
    <message>
        <source>Connecting to the catalogue service</source>
        <translation>Connessione al servizio del catalogo</translation>
    </message>
    <message>
        <source>Getting access to the catalogue, attempt %1 of %2...</source>
        <translation>Accesso al catalogo in corso, tentativo %1 di %2...</translation>
    </message>
    <message>
        <source>Tracks still converting or waiting: %1.

Start the new batch anyway? They will be cancelled when it starts.</source>
        <translation>Brani ancora in conversione o in attesa: %1.

Avviare comunque il nuovo lotto? Verranno annullati al suo avvio.</translation>
    </message>
    <message>
        <source>%1 of %2 tracks converted; %3 failed</source>
        <translation>%1 di %2 brani convertiti; %3 non riusciti</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>Versione %1</translation>
    </message>
    <message>
        <source>Convert your entire music collection with one click!</source>
        <translation>Converti tutta la tua collezione musicale con un clic!</translation>
    </message>
    <message>
        <source>Easily convert any audio format, unlock high-quality sound.</source>
        <translation>Converti facilmente qualsiasi formato audio e ottieni un suono di alta qualità.</translation>
    </message>
    <message>
        <source>Restart Failed</source>
        <translation>Riavvio non riuscito</translation>
    </message>
    <message>
        <source>Sonorift could not start again. Please start it yourself: it will open in the language you chose.</source>
        <translation>Impossibile riavviare Sonorift. Avvialo tu: si aprirà nella lingua scelta.</translation>
    </message>
</context>
<context>
    <name>ProcessRunner</name>
    <message>
        <source>Cannot write to the output folder: %1</source>
        <translation>Impossibile scrivere nella cartella di destinazione: %1</translation>
    </message>
    <message>
        <source>Downloading...</source>
        <translation>Download in corso...</translation>
    </message>
    <message>
        <source>启动 yt-dlp 失败: %1</source>
        <translation>Impossibile avviare yt-dlp: %1</translation>
    </message>
    <message>
        <source>Processing metadata...</source>
        <translation>Elaborazione dei metadati...</translation>
    </message>
    <message>
        <source>Download failed</source>
        <translation>Download non riuscito</translation>
    </message>
    <message>
        <source>Downloaded file not found</source>
        <translation>File scaricato non trovato</translation>
    </message>
</context>
<context>
    <name>SettingsDialog</name>
    <message>
        <source>Settings</source>
        <translation>Impostazioni</translation>
    </message>
    <message>
        <source>Download Settings</source>
        <translation>Impostazioni di download</translation>
    </message>
    <message>
        <source>Configure the maximum number of concurrent downloads</source>
        <translation>Imposta il numero massimo di download simultanei</translation>
    </message>
    <message>
        <source>⚡ Maximum Downloads:</source>
        <translation>⚡ Download massimi:</translation>
    </message>
</context>
<context>
    <name>TrackItemWidget</name>
    <message>
        <source>等待下载…</source>
        <translation>In attesa del download…</translation>
    </message>
    <message>
        <source>Song Title</source>
        <translation>Titolo del brano</translation>
    </message>
    <message>
        <source>Artist Name</source>
        <translation>Nome dell&apos;artista</translation>
    </message>
    <message>
        <source>Waiting to download...</source>
        <translation>In attesa del download...</translation>
    </message>
    <message>
        <source>下载完成</source>
        <translation>Download completato</translation>
    </message>
    <message>
        <source>下载失败</source>
        <translation>Download non riuscito</translation>
    </message>
    <message>
        <source>失败</source>
        <translation>Non riuscito</translation>
    </message>
    <message>
        <source>错误</source>
        <translation>Errore</translation>
    </message>
    <message>
        <source>下载中…</source>
        <translation>Download in corso…</translation>
    </message>
    <message>
        <source>下载</source>
        <translation>Download</translation>
    </message>
    <message>
        <source>等待</source>
        <translation>In attesa</translation>
    </message>
</context>
<context>
    <name>TrackListWidget</name>
    <message>
        <source>正在加载更多...</source>
        <translation>Caricamento...</translation>
    </message>
    <message>
        <source>✓ 所有数据已加载</source>
        <translation>✓ Tutto caricato</translation>
    </message>
    <message>
        <source>⏳ 正在加载更多...</source>
        <translation>⏳ Caricamento...</translation>
    </message>
</context>
<context>
    <name>TrackRowWidget</name>
    <message>
        <source>Form</source>
        <translation>Modulo</translation>
    </message>
    <message>
        <source>Song Title</source>
        <translation>Titolo del brano</translation>
    </message>
    <message>
        <source>Artist</source>
        <translation>Artista</translation>
    </message>
    <message>
        <source>Album</source>
        <translation>Album</translation>
    </message>
    <message>
        <source>00:00</source>
        <translation>00:00</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Apri</translation>
    </message>
    <message>
        <source>确认删除</source>
        <translation>Conferma eliminazione</translation>
    </message>
    <message>
        <source>确定要删除文件吗？
%1</source>
        <translation>Vuoi davvero eliminare il file?
%1</translation>
    </message>
    <message>
        <source>错误</source>
        <translation>Errore</translation>
    </message>
    <message>
        <source>删除文件失败！</source>
        <translation>Impossibile eliminare il file!</translation>
    </message>
    <message>
        <source>无法确定要打开的文件夹。</source>
        <translation>Impossibile determinare la cartella da aprire.</translation>
    </message>
    <message>
        <source>下载完成</source>
        <translation>Download completato</translation>
    </message>
</context>
<context>
    <name>TranscodeWorker</name>
    <message>
        <source>Downloading cover art...</source>
        <translation>Download della copertina...</translation>
    </message>
    <message>
        <source>Converting to %1...</source>
        <translation>Conversione in %1...</translation>
    </message>
</context>
<context>
    <name>YtDlpUpdateDialog</name>
    <message>
        <source>Updating...</source>
        <translation>Aggiornamento...</translation>
    </message>
    <message>
        <source>Preparing update...</source>
        <translation>Preparazione dell&apos;aggiornamento...</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annulla</translation>
    </message>
    <message>
        <source>yt-dlp Update</source>
        <translation>Aggiornamento di yt-dlp</translation>
    </message>
    <message>
        <source>Downloading update... %1%</source>
        <translation>Download dell&apos;aggiornamento... %1%</translation>
    </message>
    <message>
        <source>The program has been updated to the latest version.</source>
        <translation>Il programma è stato aggiornato all&apos;ultima versione.</translation>
    </message>
    <message>
        <source>Update canceled.</source>
        <translation>Aggiornamento annullato.</translation>
    </message>
    <message>
        <source>Update failed: %1</source>
        <translation>Aggiornamento non riuscito: %1</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Chiudi</translation>
    </message>
</context>
<context>
    <name>YtDlpUpdater</name>
    <message>
        <source>Network error: </source>
        <translation>Errore di rete: </translation>
    </message>
    <message>
        <source>Update canceled</source>
        <translation>Aggiornamento annullato</translation>
    </message>
    <message>
        <source>Downloaded update package does not match server version</source>
        <translation>Il pacchetto di aggiornamento scaricato non corrisponde alla versione del server</translation>
    </message>
    <message>
        <source>Download stalled</source>
        <translation>Download bloccato</translation>
    </message>
    <message>
        <source>Download timed out</source>
        <translation>Timeout del download</translation>
    </message>
    <message>
        <source>Download error: </source>
        <translation>Errore di download: </translation>
    </message>
    <message>
        <source>Downloaded update is empty</source>
        <translation>L&apos;aggiornamento scaricato è vuoto</translation>
    </message>
    <message>
        <source>MD5 checksum mismatch</source>
        <translation>Checksum MD5 non corrispondente</translation>
    </message>
    <message>
        <source>Cannot create update directory: </source>
        <translation>Impossibile creare la cartella di aggiornamento: </translation>
    </message>
    <message>
        <source>Cannot write: </source>
        <translation>Impossibile scrivere: </translation>
    </message>
    <message>
        <source>Cannot write complete update: </source>
        <translation>Impossibile scrivere l&apos;aggiornamento completo: </translation>
    </message>
    <message>
        <source>File in use, will apply on next launch</source>
        <translation>File in uso, verrà applicato al prossimo avvio</translation>
    </message>
    <message>
        <source>Cannot replace exe</source>
        <translation>Impossibile sostituire l&apos;eseguibile</translation>
    </message>
    <message>
        <source>Update package is too large</source>
        <translation>Il pacchetto di aggiornamento è troppo grande</translation>
    </message>
    <message>
        <source>SHA-256 checksum mismatch</source>
        <translation>Checksum SHA-256 non corrispondente</translation>
    </message>
</context>
</TS>
