<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="nl">
<context>
    <name>MainWindow</name>
    <message>
        <source>Paste Apple music link(s) here...</source>
        <translation>Plak hier je Apple Music-links...</translation>
    </message>
    <message>
        <source>Select output folder...</source>
        <translation>Kies de uitvoermap...</translation>
    </message>
    <message>
        <source>About Sonorift</source>
        <translation>Over Sonorift</translation>
    </message>
    <message>
        <source>No conversion task

Add some music URLs starting from the music page</source>
        <translation>Geen conversies

Voeg muzieklinks toe via de pagina Muziek</translation>
    </message>
    <message>
        <source>Quillon - Apple Music Converter</source>
        <translation>Quillon - Apple Music-converter</translation>
    </message>
    <message>
        <source>  🎵  Music</source>
        <translation>  🎵  Muziek</translation>
    </message>
    <message>
        <source>  🔄  Converting</source>
        <translation>  🔄  Bezig</translation>
    </message>
    <message>
        <source>  ✅  Converted</source>
        <translation>  ✅  Klaar</translation>
    </message>
    <message>
        <source>  ⚙️  Settings</source>
        <translation>  ⚙️  Instellingen</translation>
    </message>
    <message>
        <source>Apple Music Converter</source>
        <translation>Apple Music-converter</translation>
    </message>
    <message>
        <source>Seamlessly Download &amp; Convert Apple Music: Songs, Albums, Playlists to MP3 and More!</source>
        <translation>Download en converteer nummers, albums en playlists van Apple Music naar MP3 en meer!</translation>
    </message>
    <message>
        <source>Browse</source>
        <translation>Bladeren</translation>
    </message>
    <message>
        <source>Start Download</source>
        <translation>Downloaden</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>Titel</translation>
    </message>
    <message>
        <source>Artist</source>
        <translation>Artiest</translation>
    </message>
    <message>
        <source>Album</source>
        <translation>Album</translation>
    </message>
    <message>
        <source>Duration</source>
        <translation>Duur</translation>
    </message>
    <message>
        <source>Clear All</source>
        <translation>Verwijderen</translation>
    </message>
</context>
<context>
    <name>ProcessRunner</name>
    <message>
        <source>Cannot write to the output folder: %1</source>
        <translation>Kan niet naar de uitvoermap schrijven: %1</translation>
    </message>
    <message>
        <source>Downloading...</source>
        <translation>Downloaden...</translation>
    </message>
    <message>
        <source>启动 yt-dlp 失败: %1</source>
        <translation>Kan yt-dlp niet starten: %1</translation>
    </message>
    <message>
        <source>Processing metadata...</source>
        <translation>Metadata verwerken...</translation>
    </message>
</context>
<context>
    <name>TranscodeWorker</name>
    <message>
        <source>Downloading cover art...</source>
        <translation>Albumhoes downloaden...</translation>
    </message>
    <message>
        <source>Converting to %1...</source>
        <translation>Converteren naar %1...</translation>
    </message>
</context>
</TS>
