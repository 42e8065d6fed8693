<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="it">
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
</TS>
