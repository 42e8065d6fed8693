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
    <message>
        <source>Notice</source>
        <translation>Hinweis</translation>
    </message>
    <message>
        <source>请至少选择一项！</source>
        <translation>Bitte wähle mindestens einen Eintrag aus.</translation>
    </message>
    <message>
        <source>清空所有</source>
        <translation>Entfernen</translation>
    </message>
    <message>
        <source>确定要删除 %1 个选中项吗？</source>
        <translation>%1 ausgewählte Einträge aus der Liste entfernen?</translation>
    </message>
    <message>
        <source>总共: %1 | 已加载: %2 | 已选: %3</source>
        <translation>Gesamt: %1 | Geladen: %2 | Ausgewählt: %3</translation>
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
    <name>TrackItemWidget</name>
    <message>
        <source>等待下载…</source>
        <translation>Warten auf Download…</translation>
    </message>
    <message>
        <source>Song Title</source>
        <translation>Songtitel</translation>
    </message>
    <message>
        <source>Artist Name</source>
        <translation>Künstlername</translation>
    </message>
    <message>
        <source>Waiting to download...</source>
        <translation>Warten auf Download...</translation>
    </message>
    <message>
        <source>下载完成</source>
        <translation>Download abgeschlossen</translation>
    </message>
    <message>
        <source>下载失败</source>
        <translation>Download fehlgeschlagen</translation>
    </message>
    <message>
        <source>失败</source>
        <translation>Fehlgeschlagen</translation>
    </message>
    <message>
        <source>错误</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>下载中…</source>
        <translation>Download läuft…</translation>
    </message>
    <message>
        <source>下载</source>
        <translation>Download</translation>
    </message>
    <message>
        <source>等待</source>
        <translation>Warten</translation>
    </message>
</context>
<context>
    <name>TrackListWidget</name>
    <message>
        <source>正在加载更多...</source>
        <translation>Weitere werden geladen...</translation>
    </message>
    <message>
        <source>✓ 所有数据已加载</source>
        <translation>✓ Alles geladen</translation>
    </message>
    <message>
        <source>⏳ 正在加载更多...</source>
        <translation>⏳ Weitere werden geladen...</translation>
    </message>
</context>
<context>
    <name>TrackRowWidget</name>
    <message>
        <source>Form</source>
        <translation>Formular</translation>
    </message>
    <message>
        <source>Song Title</source>
        <translation>Songtitel</translation>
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
        <source>00:00</source>
        <translation>00:00</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Öffnen</translation>
    </message>
    <message>
        <source>确认删除</source>
        <translation>Löschen bestätigen</translation>
    </message>
    <message>
        <source>确定要删除文件吗？
%1</source>
        <translation>Möchtest du die Datei wirklich löschen?
%1</translation>
    </message>
    <message>
        <source>错误</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>删除文件失败！</source>
        <translation>Datei konnte nicht gelöscht werden!</translation>
    </message>
    <message>
        <source>无法确定要打开的文件夹。</source>
        <translation>Der zu öffnende Ordner konnte nicht ermittelt werden.</translation>
    </message>
    <message>
        <source>下载完成</source>
        <translation>Download abgeschlossen</translation>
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
