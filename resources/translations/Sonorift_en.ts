<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>AppleMusicTokenManager</name>
    <message>
        <source>No answer within %1 s</source>
        <translation>No answer within %1 s</translation>
    </message>
</context>
<context>
    <name>CustomTitleBar</name>
    <message>
        <source>About</source>
        <translation>About</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>Support</source>
        <translation>Support</translation>
    </message>
    <message>
        <source>Language Changed</source>
        <translation>Language Changed</translation>
    </message>
    <message>
        <source>Language has been changed.

The application will restart now.</source>
        <translation>Language has been changed.

The application will restart now.</translation>
    </message>
    <message>
        <source>Change Language</source>
        <translation>Change Language</translation>
    </message>
    <message>
        <source>The new language takes effect after a restart, which stops the %1 downloads in progress.

Restart now?</source>
        <translation>The new language takes effect after a restart, which stops the %1 downloads in progress.

Restart now?</translation>
    </message>
</context>
<context>
    <name>FormatDialog</name>
    <message>
        <source>Output Settings</source>
        <translation>Output Settings</translation>
    </message>
    <message>
        <source>🎵 Output Format</source>
        <translation>🎵 Output Format</translation>
    </message>
    <message>
        <source>Audio Format</source>
        <translation>Audio Format</translation>
    </message>
    <message>
        <source>Most compatible</source>
        <translation>Most compatible</translation>
    </message>
    <message>
        <source>Lossless quality</source>
        <translation>Lossless quality</translation>
    </message>
    <message>
        <source>Apple devices</source>
        <translation>Apple devices</translation>
    </message>
    <message>
        <source>iTunes format</source>
        <translation>iTunes format</translation>
    </message>
    <message>
        <source>Uncompressed</source>
        <translation>Uncompressed</translation>
    </message>
    <message>
        <source>Quality:</source>
        <translation>Quality:</translation>
    </message>
    <message>
        <source>Best (320 kbps)</source>
        <translation>Best (320 kbps)</translation>
    </message>
    <message>
        <source>High (256 kbps)</source>
        <translation>High (256 kbps)</translation>
    </message>
    <message>
        <source>Medium (192 kbps)</source>
        <translation>Medium (192 kbps)</translation>
    </message>
    <message>
        <source>Standard (128 kbps)</source>
        <translation>Standard (128 kbps)</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Start</translation>
    </message>
</context>
<context>
    <name>LinkManager</name>
    <message>
        <source>配置错误</source>
        <translation>Configuration error</translation>
    </message>
    <message>
        <source>无法加载页面链接。

请联系技术支持或重新安装软件。</source>
        <translation>Unable to load the page link.

Please contact technical support or reinstall the software.</translation>
    </message>
    <message>
        <source>无法打开浏览器</source>
        <translation>Unable to open browser</translation>
    </message>
    <message>
        <source>无法打开默认浏览器。

请手动复制链接访问：
%1</source>
        <translation>Unable to open the default browser.

Please manually copy the link to visit:
%1</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Paste Apple music link(s) here...</source>
        <translation>Paste Apple music link(s) here...</translation>
    </message>
    <message>
        <source>Select output folder...</source>
        <translation>Select output folder...</translation>
    </message>
    <message>
        <source>About Sonorift</source>
        <translation>About Sonorift</translation>
    </message>
    <message>
        <source>No conversion task

Add some music URLs starting from the music page</source>
        <translation>Add some music URLs starting from the music page</translation>
    </message>
    <message>
        <source>Quillon - Apple Music Converter</source>
        <translation>Quillon - Apple Music Converter</translation>
    </message>
    <message>
        <source>  🎵  Music</source>
        <translation>  🎵  Music</translation>
    </message>
    <message>
        <source>  🔄  Converting</source>
        <translation>  🔄  Converting</translation>
    </message>
    <message>
        <source>  ✅  Converted</source>
        <translation>  ✅  Converted</translation>
    </message>
    <message>
        <source>  ⚙️  Settings</source>
        <translation>  ⚙️  Settings</translation>
    </message>
    <message>
        <source>Apple Music Converter</source>
        <translation>Apple Music Converter</translation>
    </message>
    <message>
        <source>Seamlessly Download &amp; Convert Apple Music: Songs, Albums, Playlists to MP3 and More!</source>
        <translation>Seamlessly Download &amp; Convert Apple Music: Songs, Albums, Playlists to MP3 and More!</translation>
    </message>
    <message>
        <source>Browse</source>
        <translation>Browse</translation>
    </message>
    <message>
        <source>Start Download</source>
        <translation>Start Download</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>Title</translation>
    </message>
    <message>
        <source>Artist</source>
        <translation>Artist</translation>
    </message>
    <message>
        <source>Album</source>
        <translation>Album</translation>
    </message>
    <message>
        <source>Duration</source>
        <translation>Duration</translation>
    </message>
    <message>
        <source>Clear All</source>
        <translation>Clear All</translation>
    </message>
    <message>
        <source>Notice</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>请至少选择一项！</source>
        <translation>Please select at least one item!</translation>
    </message>
    <message>
        <source>清空所有</source>
        <translation>Clear All</translation>
    </message>
    <message>
        <source>确定要删除 %1 个选中项吗？</source>
        <translation>Do you want to delete %1 selected items?</translation>
    </message>
    <message>
        <source>总共: %1 | 已加载: %2 | 已选: %3</source>
        <translation>Total: %1 | Loaded: %2 | Selected: %3</translation>
    </message>
    <message>
        <source>选择保存路径</source>
        <translation>Select save path</translation>
    </message>
    <message>
        <source>Attention</source>
        <translation>Attention</translation>
    </message>
    <message>
        <source>Links are still being resolved. Please wait until the current batch has started.</source>
        <translation>Links are still being resolved. Please wait until the current batch has started.</translation>
    </message>
    <message>
        <source>请输入歌曲或播放列表 URL！</source>
        <translation>Please enter the song or playlist URL!</translation>
    </message>
    <message>
        <source>请选择保存位置！</source>
        <translation>Please select the save location!</translation>
    </message>
    <message>
        <source>无效的 URL</source>
        <translation>Invalid URL</translation>
    </message>
    <message>
        <source>未找到有效的 Apple music URL！请检查您的 URL。</source>
        <translation>Valid Apple music URL not found! Please check your URL.</translation>
    </message>
    <message>
        <source>解析失败</source>
        <translation>Parsing failed</translation>
    </message>
    <message>
        <source>无法从 %1 个 URL 解析任何歌曲。

可能的原因：
• 歌曲受 DRM 保护
• URL 无效或已过期
• 请尝试其他歌曲或检查您的链接。</source>
        <translation>Failed to parse any songs from %1 URL.

Possible reasons:
• Song is protected by DRM
• URL is invalid or expired
• Please try another song or check your link.</translation>
    </message>
    <message>
        <source>正在解析 URL</source>
        <translation>Parsing URL</translation>
    </message>
    <message>
        <source>正在分析 %1 个音乐源</source>
        <translation>Analyzing %1 music sources</translation>
    </message>
    <message>
        <source>正在解析 URL %1/%2</source>
        <translation>Parsing URL %1/%2</translation>
    </message>
    <message>
        <source>Waiting to download...</source>
        <translation>Waiting to download...</translation>
    </message>
    <message>
        <source>Downloading...</source>
        <translation>Downloading...</translation>
    </message>
    <message>
        <source>Download completed</source>
        <translation>Download completed</translation>
    </message>
    <message>
        <source>Download failed</source>
        <translation>Download failed</translation>
    </message>
    <message>
        <source>Downloads in Progress</source>
        <translation>Downloads in Progress</translation>
    </message>
    <message>
        <source>There are %1 downloads in progress.

Are you sure you want to quit?
All active downloads will be cancelled.</source>
        <translation>There are %1 downloads in progress.

Are you sure you want to quit?
All active downloads will be cancelled.</translation>
    </message>
    <message>
        <source>Catalogue unavailable</source>
        <translation>Catalogue unavailable</translation>
    </message>
    <message>
        <source>This build of Sonorift has no token endpoint configured, so it cannot reach the Apple Music catalogue.

To configure one, set SONORIFT_TOKEN_ENDPOINT_URL and SONORIFT_REQUEST_SIGNING_KEY as described in the section &quot;Build settings&quot; of the README.</source>
        <translation>This build of Sonorift has no token endpoint configured, so it cannot reach the Apple Music catalogue.

To configure one, set SONORIFT_TOKEN_ENDPOINT_URL and SONORIFT_REQUEST_SIGNING_KEY as described in the section &quot;Build settings&quot; of the README.</translation>
    </message>
    <message>
        <source>The Apple Music catalogue service could not be reached, so no link was resolved. Your links were not checked.

Reason: %1

Check your internet connection and press Start Download again.</source>
        <translation>The Apple Music catalogue service could not be reached, so no link was resolved. Your links were not checked.

Reason: %1

Check your internet connection and press Start Download again.</translation>
    </message>
    <message>
        <source>Connecting to the catalogue service</source>
        <translation>Connecting to the catalogue service</translation>
    </message>
    <message>
        <source>Getting access to the catalogue, attempt %1 of %2...</source>
        <translation>Getting access to the catalogue, attempt %1 of %2...</translation>
    </message>
    <message>
        <source>Tracks still converting or waiting: %1.

Start the new batch anyway? They will be cancelled when it starts.</source>
        <translation>Tracks still converting or waiting: %1.

Start the new batch anyway? They will be cancelled when it starts.</translation>
    </message>
    <message>
        <source>%1 of %2 tracks converted; %3 failed</source>
        <translation>%1 of %2 tracks converted; %3 failed</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>Version %1</translation>
    </message>
    <message>
        <source>Convert your entire music collection with one click!</source>
        <translation>Convert your entire music collection with one click!</translation>
    </message>
    <message>
        <source>Easily convert any audio format, unlock high-quality sound.</source>
        <translation>Easily convert any audio format, unlock high-quality sound.</translation>
    </message>
    <message>
        <source>Restart Failed</source>
        <translation>Restart Failed</translation>
    </message>
    <message>
        <source>Sonorift could not start again. Please start it yourself: it will open in the language you chose.</source>
        <translation>Sonorift could not start again. Please start it yourself: it will open in the language you chose.</translation>
    </message>
</context>
<context>
    <name>ProcessRunner</name>
    <message>
        <source>Cannot write to the output folder: %1</source>
        <translation>Cannot write to the output folder: %1</translation>
    </message>
    <message>
        <source>Downloading...</source>
        <translation>Downloading...</translation>
    </message>
    <message>
        <source>启动 yt-dlp 失败: %1</source>
        <translation>Failed to start yt-dlp: %1</translation>
    </message>
    <message>
        <source>Processing metadata...</source>
        <translation>Processing metadata...</translation>
    </message>
    <message>
        <source>Download failed</source>
        <translation>Download failed</translation>
    </message>
    <message>
        <source>Downloaded file not found</source>
        <translation>Downloaded file not found</translation>
    </message>
</context>
<context>
    <name>SettingsDialog</name>
    <message>
        <source>Settings</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Download Settings</source>
        <translation>Download Settings</translation>
    </message>
    <message>
        <source>Configure the maximum number of concurrent downloads</source>
        <translation>Configure the maximum number of concurrent downloads</translation>
    </message>
    <message>
        <source>⚡ Maximum Downloads:</source>
        <translation>⚡ Maximum Downloads:</translation>
    </message>
</context>
<context>
    <name>TrackItemWidget</name>
    <message>
        <source>等待下载…</source>
        <translation>Waiting for download...</translation>
    </message>
    <message>
        <source>Song Title</source>
        <translation>Song Title</translation>
    </message>
    <message>
        <source>Artist Name</source>
        <translation>Artist Name</translation>
    </message>
    <message>
        <source>Waiting to download...</source>
        <translation>Waiting to download...</translation>
    </message>
    <message>
        <source>下载完成</source>
        <translation>Download completed</translation>
    </message>
    <message>
        <source>下载失败</source>
        <translation>Download failed</translation>
    </message>
    <message>
        <source>失败</source>
        <translation>Failed</translation>
    </message>
    <message>
        <source>错误</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>下载中…</source>
        <translation>Downloading...</translation>
    </message>
    <message>
        <source>下载</source>
        <translation>Download</translation>
    </message>
    <message>
        <source>等待</source>
        <translation>Waiting</translation>
    </message>
</context>
<context>
    <name>TrackListWidget</name>
    <message>
        <source>正在加载更多...</source>
        <translation>Loading more...</translation>
    </message>
    <message>
        <source>✓ 所有数据已加载</source>
        <translation>✓ All data has been loaded</translation>
    </message>
    <message>
        <source>⏳ 正在加载更多...</source>
        <translation>Loading more... ⏳</translation>
    </message>
</context>
<context>
    <name>TrackRowWidget</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>Song Title</source>
        <translation>Song Title</translation>
    </message>
    <message>
        <source>Artist</source>
        <translation>Artist</translation>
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
        <translation>Open</translation>
    </message>
    <message>
        <source>确认删除</source>
        <translation>Confirm deletion</translation>
    </message>
    <message>
        <source>确定要删除文件吗？
%1</source>
        <translation>Are you sure you want to delete the file?
%1</translation>
    </message>
    <message>
        <source>错误</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>删除文件失败！</source>
        <translation>Failed to delete file!</translation>
    </message>
    <message>
        <source>无法确定要打开的文件夹。</source>
        <translation>Unable to determine the folder to open.</translation>
    </message>
    <message>
        <source>下载完成</source>
        <translation>Download complete</translation>
    </message>
</context>
<context>
    <name>TranscodeWorker</name>
    <message>
        <source>Downloading cover art...</source>
        <translation>Downloading cover art...</translation>
    </message>
    <message>
        <source>Converting to %1...</source>
        <translation>Converting to %1...</translation>
    </message>
</context>
<context>
    <name>YtDlpUpdateDialog</name>
    <message>
        <source>Updating...</source>
        <translation>Updating...</translation>
    </message>
    <message>
        <source>Preparing update...</source>
        <translation>Preparing update...</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>yt-dlp Update</source>
        <translation>yt-dlp Update</translation>
    </message>
    <message>
        <source>Downloading update... %1%</source>
        <translation>Downloading update... %1%</translation>
    </message>
    <message>
        <source>The program has been updated to the latest version.</source>
        <translation>The program has been updated to the latest version.</translation>
    </message>
    <message>
        <source>Update canceled.</source>
        <translation>Update canceled.</translation>
    </message>
    <message>
        <source>Update failed: %1</source>
        <translation>Update failed: %1</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>YtDlpUpdater</name>
    <message>
        <source>Network error: </source>
        <translation>Network error: </translation>
    </message>
    <message>
        <source>Update canceled</source>
        <translation>Update canceled</translation>
    </message>
    <message>
        <source>Downloaded update package does not match server version</source>
        <translation>Downloaded update package does not match server version</translation>
    </message>
    <message>
        <source>Download stalled</source>
        <translation>Download stalled</translation>
    </message>
    <message>
        <source>Download timed out</source>
        <translation>Download timed out</translation>
    </message>
    <message>
        <source>Download error: </source>
        <translation>Download error: </translation>
    </message>
    <message>
        <source>Downloaded update is empty</source>
        <translation>Downloaded update is empty</translation>
    </message>
    <message>
        <source>MD5 checksum mismatch</source>
        <translation>MD5 checksum mismatch</translation>
    </message>
    <message>
        <source>Cannot create update directory: </source>
        <translation>Cannot create update directory: </translation>
    </message>
    <message>
        <source>Cannot write: </source>
        <translation>Cannot write: </translation>
    </message>
    <message>
        <source>Cannot write complete update: </source>
        <translation>Cannot write complete update: </translation>
    </message>
    <message>
        <source>File in use, will apply on next launch</source>
        <translation>File in use, will apply on next launch</translation>
    </message>
    <message>
        <source>Cannot replace exe</source>
        <translation>Cannot replace exe</translation>
    </message>
    <message>
        <source>Update package is too large</source>
        <translation>Update package is too large</translation>
    </message>
    <message>
        <source>SHA-256 checksum mismatch</source>
        <translation>SHA-256 checksum mismatch</translation>
    </message>
</context>
</TS>
