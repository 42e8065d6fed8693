<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="nl">
<context>
    <name>AppleMusicTokenManager</name>
    <message>
        <source>No answer within %1 s</source>
        <translation>Geen antwoord binnen %1 s</translation>
    </message>
</context>
<context>
    <name>CustomTitleBar</name>
    <message>
        <source>About</source>
        <translation>Over</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Taal</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>Support</source>
        <translation>Ondersteuning</translation>
    </message>
    <message>
        <source>Language Changed</source>
        <translation>Taal gewijzigd</translation>
    </message>
    <message>
        <source>Language has been changed.

The application will restart now.</source>
        <translation>De taal is gewijzigd.

De applicatie wordt nu opnieuw gestart.</translation>
    </message>
    <message>
        <source>Change Language</source>
        <translation>Taal wijzigen</translation>
    </message>
    <message>
        <source>The new language takes effect after a restart, which stops the %1 downloads in progress.

Restart now?</source>
        <translation>De nieuwe taal werkt na een herstart, die de %1 lopende downloads stopt.

Nu herstarten?</translation>
    </message>
</context>
<context>
    <name>FormatDialog</name>
    <message>
        <source>Output Settings</source>
        <translation>Uitvoerinstellingen</translation>
    </message>
    <message>
        <source>🎵 Output Format</source>
        <translation>🎵 Uitvoerformaat</translation>
    </message>
    <message>
        <source>Audio Format</source>
        <translation>Audioformaat</translation>
    </message>
    <message>
        <source>Most compatible</source>
        <translation>Meest compatibel</translation>
    </message>
    <message>
        <source>Lossless quality</source>
        <translation>Verliesvrije kwaliteit</translation>
    </message>
    <message>
        <source>Apple devices</source>
        <translation>Apple-apparaten</translation>
    </message>
    <message>
        <source>iTunes format</source>
        <translation>iTunes-formaat</translation>
    </message>
    <message>
        <source>Uncompressed</source>
        <translation>Ongecomprimeerd</translation>
    </message>
    <message>
        <source>Quality:</source>
        <translation>Kwaliteit:</translation>
    </message>
    <message>
        <source>Best (320 kbps)</source>
        <translation>Beste (320 kbps)</translation>
    </message>
    <message>
        <source>High (256 kbps)</source>
        <translation>Hoog (256 kbps)</translation>
    </message>
    <message>
        <source>Medium (192 kbps)</source>
        <translation>Middel (192 kbps)</translation>
    </message>
    <message>
        <source>Standard (128 kbps)</source>
        <translation>Normaal (128 kbps)</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuleren</translation>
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
        <translation>Configuratiefout</translation>
    </message>
    <message>
        <source>无法加载页面链接。

请联系技术支持或重新安装软件。</source>
        <translation>De link naar de pagina kan niet worden geladen.

Neem contact op met de technische ondersteuning of installeer de software opnieuw.</translation>
    </message>
    <message>
        <source>无法打开浏览器</source>
        <translation>Kan browser niet openen</translation>
    </message>
    <message>
        <source>无法打开默认浏览器。

请手动复制链接访问：
%1</source>
        <translation>De standaardbrowser kan niet worden geopend.

Kopieer deze link en open hem zelf:
%1</translation>
    </message>
</context>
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
    <message>
        <source>Notice</source>
        <translation>Melding</translation>
    </message>
    <message>
        <source>请至少选择一项！</source>
        <translation>Selecteer ten minste één item.</translation>
    </message>
    <message>
        <source>清空所有</source>
        <translation>Verwijderen</translation>
    </message>
    <message>
        <source>确定要删除 %1 个选中项吗？</source>
        <translation>%1 geselecteerde items uit de lijst verwijderen?</translation>
    </message>
    <message>
        <source>总共: %1 | 已加载: %2 | 已选: %3</source>
        <translation>Totaal: %1 | Geladen: %2 | Geselecteerd: %3</translation>
    </message>
    <message>
        <source>选择保存路径</source>
        <translation>Opslaglocatie kiezen</translation>
    </message>
    <message>
        <source>Attention</source>
        <translation>Let op</translation>
    </message>
    <message>
        <source>Links are still being resolved. Please wait until the current batch has started.</source>
        <translation>De links worden nog verwerkt. Wacht tot de huidige reeks is gestart.</translation>
    </message>
    <message>
        <source>请输入歌曲或播放列表 URL！</source>
        <translation>Voer de URL van een nummer of playlist in.</translation>
    </message>
    <message>
        <source>请选择保存位置！</source>
        <translation>Kies een opslaglocatie.</translation>
    </message>
    <message>
        <source>无效的 URL</source>
        <translation>Ongeldige URL</translation>
    </message>
    <message>
        <source>未找到有效的 Apple music URL！请检查您的 URL。</source>
        <translation>Geen geldige Apple Music-URL gevonden. Controleer je links.</translation>
    </message>
    <message>
        <source>解析失败</source>
        <translation>Verwerken mislukt</translation>
    </message>
    <message>
        <source>无法从 %1 个 URL 解析任何歌曲。

可能的原因：
• 歌曲受 DRM 保护
• URL 无效或已过期
• 请尝试其他歌曲或检查您的链接。</source>
        <translation>Kon geen nummers ophalen uit %1 URL.

Mogelijke oorzaken:
• Het nummer is beveiligd met DRM
• De URL is ongeldig of verlopen
• Probeer een ander nummer of controleer je link.</translation>
    </message>
    <message>
        <source>正在解析 URL</source>
        <translation>Links verwerken</translation>
    </message>
    <message>
        <source>正在分析 %1 个音乐源</source>
        <translation>%1 muziekbronnen analyseren</translation>
    </message>
    <message>
        <source>正在解析 URL %1/%2</source>
        <translation>Link %1/%2 verwerken</translation>
    </message>
    <message>
        <source>Waiting to download...</source>
        <translation>Wachten op download...</translation>
    </message>
    <message>
        <source>Downloading...</source>
        <translation>Downloaden...</translation>
    </message>
    <message>
        <source>Download completed</source>
        <translation>Download voltooid</translation>
    </message>
    <message>
        <source>Download failed</source>
        <translation>Download mislukt</translation>
    </message>
    <message>
        <source>Downloads in Progress</source>
        <translation>Downloads bezig</translation>
    </message>
    <message>
        <source>There are %1 downloads in progress.

Are you sure you want to quit?
All active downloads will be cancelled.</source>
        <translation>Er zijn nog %1 downloads bezig.

Weet je zeker dat je wilt afsluiten?
Alle actieve downloads worden geannuleerd.</translation>
    </message>
    <message>
        <source>Catalogue unavailable</source>
        <translation>Catalogus niet bereikbaar</translation>
    </message>
    <message>
        <source>This build of Sonorift has no token endpoint configured, so it cannot reach the Apple Music catalogue.

To configure one, set SONORIFT_TOKEN_ENDPOINT_URL and SONORIFT_REQUEST_SIGNING_KEY as described in the section &quot;Build settings&quot; of the README.</source>
        <translation>In deze build van Sonorift is geen token-endpoint ingesteld, dus kan hij de Apple Music-catalogus niet bereiken.

Stel daarvoor SONORIFT_TOKEN_ENDPOINT_URL en SONORIFT_REQUEST_SIGNING_KEY in zoals beschreven in de sectie ‘Build settings’ van de README.</translation>
    </message>
    <message>
        <source>The Apple Music catalogue service could not be reached, so no link was resolved. Your links were not checked.

Reason: %1

Check your internet connection and press Start Download again.</source>
        <translation>De catalogusdienst van Apple Music was niet bereikbaar, dus er is geen link verwerkt. Je links zijn niet gecontroleerd.

Reden: %1

Controleer je internetverbinding en druk opnieuw op ‘Downloaden’.</translation>
    </message>
    <message>
        <source>Connecting to the catalogue service</source>
        <translation>Verbinden met de catalogusdienst</translation>
    </message>
    <message>
        <source>Getting access to the catalogue, attempt %1 of %2...</source>
        <translation>Toegang tot de catalogus ophalen, poging %1 van %2...</translation>
    </message>
    <message>
        <source>Tracks still converting or waiting: %1.

Start the new batch anyway? They will be cancelled when it starts.</source>
        <translation>Nummers die nog worden geconverteerd of wachten: %1.

Toch de nieuwe reeks starten? Ze worden geannuleerd zodra die begint.</translation>
    </message>
    <message>
        <source>%1 of %2 tracks converted; %3 failed</source>
        <translation>%1 van %2 nummers geconverteerd; %3 mislukt</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>Versie %1</translation>
    </message>
    <message>
        <source>Convert your entire music collection with one click!</source>
        <translation>Converteer je hele muziekcollectie met één klik!</translation>
    </message>
    <message>
        <source>Easily convert any audio format, unlock high-quality sound.</source>
        <translation>Converteer eenvoudig elk audioformaat en geniet van geluid van hoge kwaliteit.</translation>
    </message>
    <message>
        <source>Restart Failed</source>
        <translation>Herstarten mislukt</translation>
    </message>
    <message>
        <source>Sonorift could not start again. Please start it yourself: it will open in the language you chose.</source>
        <translation>Sonorift kon niet opnieuw starten. Start het zelf: het opent in de gekozen taal.</translation>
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
    <message>
        <source>Download failed</source>
        <translation>Downloaden mislukt</translation>
    </message>
    <message>
        <source>Downloaded file not found</source>
        <translation>Gedownload bestand niet gevonden</translation>
    </message>
</context>
<context>
    <name>SettingsDialog</name>
    <message>
        <source>Settings</source>
        <translation>Instellingen</translation>
    </message>
    <message>
        <source>Download Settings</source>
        <translation>Downloadinstellingen</translation>
    </message>
    <message>
        <source>Configure the maximum number of concurrent downloads</source>
        <translation>Stel het maximale aantal gelijktijdige downloads in</translation>
    </message>
    <message>
        <source>⚡ Maximum Downloads:</source>
        <translation>⚡ Max. downloads:</translation>
    </message>
</context>
<context>
    <name>TrackItemWidget</name>
    <message>
        <source>等待下载…</source>
        <translation>Wachten op download…</translation>
    </message>
    <message>
        <source>Song Title</source>
        <translation>Titel van nummer</translation>
    </message>
    <message>
        <source>Artist Name</source>
        <translation>Artiestnaam</translation>
    </message>
    <message>
        <source>Waiting to download...</source>
        <translation>Wachten op download...</translation>
    </message>
    <message>
        <source>下载完成</source>
        <translation>Download voltooid</translation>
    </message>
    <message>
        <source>下载失败</source>
        <translation>Download mislukt</translation>
    </message>
    <message>
        <source>失败</source>
        <translation>Mislukt</translation>
    </message>
    <message>
        <source>错误</source>
        <translation>Fout</translation>
    </message>
    <message>
        <source>下载中…</source>
        <translation>Downloaden…</translation>
    </message>
    <message>
        <source>下载</source>
        <translation>Download</translation>
    </message>
    <message>
        <source>等待</source>
        <translation>Wachten</translation>
    </message>
</context>
<context>
    <name>TrackListWidget</name>
    <message>
        <source>正在加载更多...</source>
        <translation>Meer laden...</translation>
    </message>
    <message>
        <source>✓ 所有数据已加载</source>
        <translation>✓ Alles geladen</translation>
    </message>
    <message>
        <source>⏳ 正在加载更多...</source>
        <translation>⏳ Meer laden...</translation>
    </message>
</context>
<context>
    <name>TrackRowWidget</name>
    <message>
        <source>Form</source>
        <translation>Formulier</translation>
    </message>
    <message>
        <source>Song Title</source>
        <translation>Nummertitel</translation>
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
        <source>00:00</source>
        <translation>00:00</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Openen</translation>
    </message>
    <message>
        <source>确认删除</source>
        <translation>Verwijderen bevestigen</translation>
    </message>
    <message>
        <source>确定要删除文件吗？
%1</source>
        <translation>Weet je zeker dat je het bestand wilt verwijderen?
%1</translation>
    </message>
    <message>
        <source>错误</source>
        <translation>Fout</translation>
    </message>
    <message>
        <source>删除文件失败！</source>
        <translation>Kan het bestand niet verwijderen!</translation>
    </message>
    <message>
        <source>无法确定要打开的文件夹。</source>
        <translation>Kan niet bepalen welke map moet worden geopend.</translation>
    </message>
    <message>
        <source>下载完成</source>
        <translation>Download voltooid</translation>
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
<context>
    <name>YtDlpUpdateDialog</name>
    <message>
        <source>Updating...</source>
        <translation>Bijwerken...</translation>
    </message>
    <message>
        <source>Preparing update...</source>
        <translation>Update voorbereiden...</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuleren</translation>
    </message>
    <message>
        <source>yt-dlp Update</source>
        <translation>yt-dlp-update</translation>
    </message>
    <message>
        <source>Downloading update... %1%</source>
        <translation>Update downloaden... %1%</translation>
    </message>
    <message>
        <source>The program has been updated to the latest version.</source>
        <translation>Het programma is bijgewerkt naar de nieuwste versie.</translation>
    </message>
    <message>
        <source>Update canceled.</source>
        <translation>Update geannuleerd.</translation>
    </message>
    <message>
        <source>Update failed: %1</source>
        <translation>Update mislukt: %1</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Sluiten</translation>
    </message>
</context>
<context>
    <name>YtDlpUpdater</name>
    <message>
        <source>Network error: </source>
        <translation>Netwerkfout: </translation>
    </message>
    <message>
        <source>Update canceled</source>
        <translation>Update geannuleerd</translation>
    </message>
    <message>
        <source>Downloaded update package does not match server version</source>
        <translation>Het gedownloade updatepakket komt niet overeen met de serverversie</translation>
    </message>
    <message>
        <source>Download stalled</source>
        <translation>Download loopt vast</translation>
    </message>
    <message>
        <source>Download timed out</source>
        <translation>Download duurde te lang</translation>
    </message>
    <message>
        <source>Download error: </source>
        <translation>Downloadfout: </translation>
    </message>
    <message>
        <source>Downloaded update is empty</source>
        <translation>De gedownloade update is leeg</translation>
    </message>
    <message>
        <source>MD5 checksum mismatch</source>
        <translation>MD5-controlesom komt niet overeen</translation>
    </message>
    <message>
        <source>Cannot create update directory: </source>
        <translation>Kan updatemap niet aanmaken: </translation>
    </message>
    <message>
        <source>Cannot write: </source>
        <translation>Kan niet schrijven: </translation>
    </message>
    <message>
        <source>Cannot write complete update: </source>
        <translation>Kan update niet volledig schrijven: </translation>
    </message>
    <message>
        <source>File in use, will apply on next launch</source>
        <translation>Bestand in gebruik, wordt bij de volgende start toegepast</translation>
    </message>
    <message>
        <source>Cannot replace exe</source>
        <translation>Kan programmabestand niet vervangen</translation>
    </message>
    <message>
        <source>Update package is too large</source>
        <translation>Het updatepakket is te groot</translation>
    </message>
    <message>
        <source>SHA-256 checksum mismatch</source>
        <translation>SHA-256-controlesom komt niet overeen</translation>
    </message>
</context>
</TS>
