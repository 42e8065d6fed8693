<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>AppleMusicTokenManager</name>
    <message>
        <source>No answer within %1 s</source>
        <translation>Keine Antwort innerhalb von %1 s</translation>
    </message>
</context>
<context>
    <name>CustomTitleBar</name>
    <message>
        <source>About</source>
        <translation>Über</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Sprache</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Hilfe</translation>
    </message>
    <message>
        <source>Support</source>
        <translation>Support</translation>
    </message>
    <message>
        <source>Language Changed</source>
        <translation>Sprache geändert</translation>
    </message>
    <message>
        <source>Language has been changed.

The application will restart now.</source>
        <translation>Die Sprache wurde geändert.

Die Anwendung wird jetzt neu gestartet.</translation>
    </message>
    <message>
        <source>Change Language</source>
        <translation>Sprache ändern</translation>
    </message>
    <message>
        <source>The new language takes effect after a restart, which stops the %1 downloads in progress.

Restart now?</source>
        <translation>Die neue Sprache gilt nach einem Neustart. Dabei werden die %1 laufenden Downloads abgebrochen.

Jetzt neu starten?</translation>
    </message>
</context>
<context>
    <name>FormatDialog</name>
    <message>
        <source>Output Settings</source>
        <translation>Ausgabeeinstellungen</translation>
    </message>
    <message>
        <source>🎵 Output Format</source>
        <translation>🎵 Ausgabeformat</translation>
    </message>
    <message>
        <source>Audio Format</source>
        <translation>Audioformat</translation>
    </message>
    <message>
        <source>Most compatible</source>
        <translation>Höchste Kompatibilität</translation>
    </message>
    <message>
        <source>Lossless quality</source>
        <translation>Verlustfreie Qualität</translation>
    </message>
    <message>
        <source>Apple devices</source>
        <translation>Apple-Geräte</translation>
    </message>
    <message>
        <source>iTunes format</source>
        <translation>iTunes-Format</translation>
    </message>
    <message>
        <source>Uncompressed</source>
        <translation>Unkomprimiert</translation>
    </message>
    <message>
        <source>Quality:</source>
        <translation>Qualität:</translation>
    </message>
    <message>
        <source>Best (320 kbps)</source>
        <translation>Beste (320 kbps)</translation>
    </message>
    <message>
        <source>High (256 kbps)</source>
        <translation>Hoch (256 kbps)</translation>
    </message>
    <message>
        <source>Medium (192 kbps)</source>
        <translation>Mittel (192 kbps)</translation>
    </message>
    <message>
        <source>Standard (128 kbps)</source>
        <translation>Standard (128 kbps)</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Starten</translation>
    </message>
</context>
<context>
    <name>LinkManager</name>
    <message>
        <source>配置错误</source>
        <translation>Konfigurationsfehler</translation>
    </message>
    <message>
        <source>无法加载页面链接。

请联系技术支持或重新安装软件。</source>
        <translation>Der Link zur Seite konnte nicht geladen werden.

Bitte wende dich an den technischen Support oder installiere die Software neu.</translation>
    </message>
    <message>
        <source>无法打开浏览器</source>
        <translation>Browser kann nicht geöffnet werden</translation>
    </message>
    <message>
        <source>无法打开默认浏览器。

请手动复制链接访问：
%1</source>
        <translation>Der Standardbrowser kann nicht geöffnet werden.

Bitte kopiere diesen Link und öffne ihn selbst:
%1</translation>
    </message>
</context>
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
        <translation>Auswählen</translation>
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
    <message>
        <source>选择保存路径</source>
        <translation>Speicherort wählen</translation>
    </message>
    <message>
        <source>Attention</source>
        <translation>Achtung</translation>
    </message>
    <message>
        <source>Links are still being resolved. Please wait until the current batch has started.</source>
        <translation>Die Links werden noch aufgelöst. Bitte warte, bis der aktuelle Stapel gestartet ist.</translation>
    </message>
    <message>
        <source>请输入歌曲或播放列表 URL！</source>
        <translation>Bitte gib die URL eines Titels oder einer Playlist ein.</translation>
    </message>
    <message>
        <source>请选择保存位置！</source>
        <translation>Bitte wähle einen Speicherort.</translation>
    </message>
    <message>
        <source>无效的 URL</source>
        <translation>Ungültige URL</translation>
    </message>
    <message>
        <source>未找到有效的 Apple music URL！请检查您的 URL。</source>
        <translation>Keine gültige Apple-Music-URL gefunden. Bitte prüfe deine Links.</translation>
    </message>
    <message>
        <source>解析失败</source>
        <translation>Auflösen fehlgeschlagen</translation>
    </message>
    <message>
        <source>无法从 %1 个 URL 解析任何歌曲。

可能的原因：
• 歌曲受 DRM 保护
• URL 无效或已过期
• 请尝试其他歌曲或检查您的链接。</source>
        <translation>Aus %1 URL konnten keine Titel gelesen werden.

Mögliche Gründe:
• Der Titel ist DRM-geschützt
• Die URL ist ungültig oder abgelaufen
• Versuche einen anderen Titel oder prüfe deinen Link.</translation>
    </message>
    <message>
        <source>正在解析 URL</source>
        <translation>Links werden aufgelöst</translation>
    </message>
    <message>
        <source>正在分析 %1 个音乐源</source>
        <translation>%1 Musikquellen werden analysiert</translation>
    </message>
    <message>
        <source>正在解析 URL %1/%2</source>
        <translation>Link %1/%2 wird aufgelöst</translation>
    </message>
    <message>
        <source>Waiting to download...</source>
        <translation>Warten auf Download...</translation>
    </message>
    <message>
        <source>Downloading...</source>
        <translation>Download läuft...</translation>
    </message>
    <message>
        <source>Download completed</source>
        <translation>Download abgeschlossen</translation>
    </message>
    <message>
        <source>Download failed</source>
        <translation>Download fehlgeschlagen</translation>
    </message>
    <message>
        <source>Downloads in Progress</source>
        <translation>Downloads laufen</translation>
    </message>
    <message>
        <source>There are %1 downloads in progress.

Are you sure you want to quit?
All active downloads will be cancelled.</source>
        <translation>Es laufen noch %1 Downloads.

Möchtest du wirklich beenden?
Alle laufenden Downloads werden abgebrochen.</translation>
    </message>
    <message>
        <source>Catalogue unavailable</source>
        <translation>Katalog nicht erreichbar</translation>
    </message>
    <message>
        <source>This build of Sonorift has no token endpoint configured, so it cannot reach the Apple Music catalogue.

To configure one, set SONORIFT_TOKEN_ENDPOINT_URL and SONORIFT_REQUEST_SIGNING_KEY as described in the section &quot;Build settings&quot; of the README.</source>
        <translation>In diesem Build von Sonorift ist kein Token-Endpunkt eingerichtet, daher kann es den Apple-Music-Katalog nicht erreichen.

Um einen einzurichten, setze SONORIFT_TOKEN_ENDPOINT_URL und SONORIFT_REQUEST_SIGNING_KEY wie im Abschnitt „Build settings“ der README beschrieben.</translation>
    </message>
    <message>
        <source>The Apple Music catalogue service could not be reached, so no link was resolved. Your links were not checked.

Reason: %1

Check your internet connection and press Start Download again.</source>
        <translation>Der Katalogdienst von Apple Music war nicht erreichbar, daher wurde kein Link aufgelöst. Deine Links wurden nicht geprüft.

Grund: %1

Prüfe deine Internetverbindung und drücke dann erneut auf „Download starten“.</translation>
    </message>
    <message>
        <source>Connecting to the catalogue service</source>
        <translation>Verbindung zum Katalogdienst</translation>
    </message>
    <message>
        <source>Getting access to the catalogue, attempt %1 of %2...</source>
        <translation>Zugang zum Katalog wird geholt, Versuch %1 von %2 …</translation>
    </message>
    <message>
        <source>Tracks still converting or waiting: %1.

Start the new batch anyway? They will be cancelled when it starts.</source>
        <translation>Titel, die noch konvertiert werden oder warten: %1.

Den neuen Stapel trotzdem starten? Sie werden dann abgebrochen.</translation>
    </message>
    <message>
        <source>%1 of %2 tracks converted; %3 failed</source>
        <translation>%1 von %2 Titeln konvertiert; %3 fehlgeschlagen</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>Version %1</translation>
    </message>
    <message>
        <source>Convert your entire music collection with one click!</source>
        <translation>Konvertiere deine ganze Musiksammlung mit einem Klick!</translation>
    </message>
    <message>
        <source>Easily convert any audio format, unlock high-quality sound.</source>
        <translation>Wandle jedes Audioformat mühelos um und genieße hochwertigen Klang.</translation>
    </message>
    <message>
        <source>Restart Failed</source>
        <translation>Neustart fehlgeschlagen</translation>
    </message>
    <message>
        <source>Sonorift could not start again. Please start it yourself: it will open in the language you chose.</source>
        <translation>Sonorift konnte nicht neu gestartet werden. Bitte starte es selbst: Es öffnet sich in der gewählten Sprache.</translation>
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
        <translation>Download läuft...</translation>
    </message>
    <message>
        <source>启动 yt-dlp 失败: %1</source>
        <translation>yt-dlp konnte nicht gestartet werden: %1</translation>
    </message>
    <message>
        <source>Processing metadata...</source>
        <translation>Metadaten werden verarbeitet...</translation>
    </message>
    <message>
        <source>Download failed</source>
        <translation>Download fehlgeschlagen</translation>
    </message>
    <message>
        <source>Downloaded file not found</source>
        <translation>Heruntergeladene Datei nicht gefunden</translation>
    </message>
</context>
<context>
    <name>SettingsDialog</name>
    <message>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>Download Settings</source>
        <translation>Download-Einstellungen</translation>
    </message>
    <message>
        <source>Configure the maximum number of concurrent downloads</source>
        <translation>Lege fest, wie viele Downloads gleichzeitig laufen dürfen</translation>
    </message>
    <message>
        <source>⚡ Maximum Downloads:</source>
        <translation>⚡ Max. Downloads:</translation>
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
<context>
    <name>YtDlpUpdateDialog</name>
    <message>
        <source>Updating...</source>
        <translation>Wird aktualisiert...</translation>
    </message>
    <message>
        <source>Preparing update...</source>
        <translation>Update wird vorbereitet...</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>yt-dlp Update</source>
        <translation>yt-dlp-Update</translation>
    </message>
    <message>
        <source>Downloading update... %1%</source>
        <translation>Update wird heruntergeladen... %1&#xa0;%</translation>
    </message>
    <message>
        <source>The program has been updated to the latest version.</source>
        <translation>Das Programm wurde auf die neueste Version aktualisiert.</translation>
    </message>
    <message>
        <source>Update canceled.</source>
        <translation>Update abgebrochen.</translation>
    </message>
    <message>
        <source>Update failed: %1</source>
        <translation>Update fehlgeschlagen: %1</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
</context>
<context>
    <name>YtDlpUpdater</name>
    <message>
        <source>Network error: </source>
        <translation>Netzwerkfehler: </translation>
    </message>
    <message>
        <source>Update canceled</source>
        <translation>Update abgebrochen</translation>
    </message>
    <message>
        <source>Downloaded update package does not match server version</source>
        <translation>Das heruntergeladene Update-Paket entspricht nicht der Serverversion</translation>
    </message>
    <message>
        <source>Download stalled</source>
        <translation>Download hängt</translation>
    </message>
    <message>
        <source>Download timed out</source>
        <translation>Zeitüberschreitung beim Download</translation>
    </message>
    <message>
        <source>Download error: </source>
        <translation>Downloadfehler: </translation>
    </message>
    <message>
        <source>Downloaded update is empty</source>
        <translation>Das heruntergeladene Update ist leer</translation>
    </message>
    <message>
        <source>MD5 checksum mismatch</source>
        <translation>MD5-Prüfsumme stimmt nicht überein</translation>
    </message>
    <message>
        <source>Cannot create update directory: </source>
        <translation>Update-Ordner kann nicht erstellt werden: </translation>
    </message>
    <message>
        <source>Cannot write: </source>
        <translation>Schreiben nicht möglich: </translation>
    </message>
    <message>
        <source>Cannot write complete update: </source>
        <translation>Update kann nicht vollständig geschrieben werden: </translation>
    </message>
    <message>
        <source>File in use, will apply on next launch</source>
        <translation>Datei wird verwendet, wird beim nächsten Start übernommen</translation>
    </message>
    <message>
        <source>Cannot replace exe</source>
        <translation>Programmdatei kann nicht ersetzt werden</translation>
    </message>
    <message>
        <source>Update package is too large</source>
        <translation>Das Update-Paket ist zu groß</translation>
    </message>
    <message>
        <source>SHA-256 checksum mismatch</source>
        <translation>SHA-256-Prüfsumme stimmt nicht überein</translation>
    </message>
</context>
</TS>
