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
