<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>MainWindow</name>
    <message>
        <source>Paste Apple music link(s) here...</source>
        <translation>Apple-Music-Links hier einfügen...</translation>
    </message>
    <message>
        <source>Select output folder...</source>
        <translation>Ausgabeordner wählen...</translation>
    </message>
    <message>
        <source>About Sonorift</source>
        <translation>Über Sonorift</translation>
    </message>
    <message>
        <source>No conversion task

Add some music URLs starting from the music page</source>
        <translation>Keine Konvertierung

Füge auf der Seite „Musik“ Links hinzu</translation>
    </message>
    <message>
        <source>Quillon - Apple Music Converter</source>
        <translation>Quillon - Apple Music Converter</translation>
    </message>
    <message>
        <source>  🎵  Music</source>
        <translation>  🎵  Musik</translation>
    </message>
    <message>
        <source>  🔄  Converting</source>
        <translation>  🔄  In Arbeit</translation>
    </message>
    <message>
        <source>  ✅  Converted</source>
        <translation>  ✅  Fertig</translation>
    </message>
    <message>
        <source>  ⚙️  Settings</source>
        <translation>  ⚙️  Einstellungen</translation>
    </message>
    <message>
        <source>Apple Music Converter</source>
        <translation>Apple Music Converter</translation>
    </message>
    <message>
        <source>Seamlessly Download &amp; Convert Apple Music: Songs, Albums, Playlists to MP3 and More!</source>
        <translation>Titel, Alben und Playlists von Apple Music mühelos in MP3 und mehr umwandeln!</translation>
    </message>
    <message>
        <source>Browse</source>
        <translation>Durchsuchen</translation>
    </message>
    <message>
        <source>Start Download</source>
        <translation>Download starten</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>Titel</translation>
    </message>
    <message>
        <source>Artist</source>
        <translation>Interpret</translation>
    </message>
    <message>
        <source>Album</source>
        <translation>Album</translation>
    </message>
    <message>
        <source>Duration</source>
        <translation>Dauer</translation>
    </message>
    <message>
        <source>Clear All</source>
        <translation>Entfernen</translation>
    </message>
</context>
<context>
    <name>ProcessRunner</name>
    <message>
        <source>Cannot write to the output folder: %1</source>
        <translation>Ausgabeordner ist nicht beschreibbar: %1</translation>
    </message>
    <message>
        <source>Downloading...</source>
        <translation>Wird heruntergeladen...</translation>
    </message>
    <message>
        <source>启动 yt-dlp 失败: %1</source>
        <translation>yt-dlp konnte nicht gestartet werden: %1</translation>
    </message>
    <message>
        <source>Processing metadata...</source>
        <translation>Metadaten werden verarbeitet...</translation>
    </message>
</context>
<context>
    <name>TranscodeWorker</name>
    <message>
        <source>Downloading cover art...</source>
        <translation>Cover wird heruntergeladen...</translation>
    </message>
    <message>
        <source>Converting to %1...</source>
        <translation>Umwandlung in %1...</translation>
    </message>
</context>
</TS>
