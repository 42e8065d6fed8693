<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_TW">
<context>
    <name>AppleMusicTokenManager</name>
    <message>
        <source>No answer within %1 s</source>
        <translation>%1 秒內沒有回應</translation>
    </message>
</context>
<context>
    <name>CustomTitleBar</name>
    <message>
        <source>About</source>
        <translation>關於</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>語言</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>說明</translation>
    </message>
    <message>
        <source>Support</source>
        <translation>支援</translation>
    </message>
    <message>
        <source>Language Changed</source>
        <translation>語言已變更</translation>
    </message>
    <message>
        <source>Language has been changed.

The application will restart now.</source>
        <translation>語言已變更。

應用程式即將重新啟動。</translation>
    </message>
    <message>
        <source>Change Language</source>
        <translation>變更語言</translation>
    </message>
    <message>
        <source>The new language takes effect after a restart, which stops the %1 downloads in progress.

Restart now?</source>
        <translation>新語言將在重新啟動後生效，重新啟動會停止進行中的 %1 個下載。

要立即重新啟動嗎？</translation>
    </message>
</context>
<context>
    <name>FormatDialog</name>
    <message>
        <source>Output Settings</source>
        <translation>輸出設定</translation>
    </message>
    <message>
        <source>🎵 Output Format</source>
        <translation>🎵 輸出格式</translation>
    </message>
    <message>
        <source>Audio Format</source>
        <translation>音訊格式</translation>
    </message>
    <message>
        <source>Most compatible</source>
        <translation>相容性最佳</translation>
    </message>
    <message>
        <source>Lossless quality</source>
        <translation>無損音質</translation>
    </message>
    <message>
        <source>Apple devices</source>
        <translation>適用 Apple 裝置</translation>
    </message>
    <message>
        <source>iTunes format</source>
        <translation>iTunes 格式</translation>
    </message>
    <message>
        <source>Uncompressed</source>
        <translation>未壓縮</translation>
    </message>
    <message>
        <source>Quality:</source>
        <translation>音質：</translation>
    </message>
    <message>
        <source>Best (320 kbps)</source>
        <translation>最佳 (320 kbps)</translation>
    </message>
    <message>
        <source>High (256 kbps)</source>
        <translation>高 (256 kbps)</translation>
    </message>
    <message>
        <source>Medium (192 kbps)</source>
        <translation>中 (192 kbps)</translation>
    </message>
    <message>
        <source>Standard (128 kbps)</source>
        <translation>標準 (128 kbps)</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>開始</translation>
    </message>
</context>
<context>
    <name>LinkManager</name>
    <message>
        <source>配置错误</source>
        <translation>設定錯誤</translation>
    </message>
    <message>
        <source>无法加载页面链接。

请联系技术支持或重新安装软件。</source>
        <translation>無法載入頁面連結。

請聯絡技術支援或重新安裝軟體。</translation>
    </message>
    <message>
        <source>无法打开浏览器</source>
        <translation>無法開啟瀏覽器</translation>
    </message>
    <message>
        <source>无法打开默认浏览器。

请手动复制链接访问：
%1</source>
        <translation>無法開啟預設瀏覽器。

請手動複製以下連結前往：
%1</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Paste Apple music link(s) here...</source>
        <translation>在此貼上 Apple Music 連結...</translation>
    </message>
    <message>
        <source>Select output folder...</source>
        <translation>選擇輸出資料夾...</translation>
    </message>
    <message>
        <source>About Sonorift</source>
        <translation>關於 Sonorift</translation>
    </message>
    <message>
        <source>No conversion task

Add some music URLs starting from the music page</source>
        <translation>沒有轉換任務

請先在「音樂」頁面加入音樂連結</translation>
    </message>
    <message>
        <source>Quillon - Apple Music Converter</source>
        <translation>Quillon - Apple Music 轉換器</translation>
    </message>
    <message>
        <source>  🎵  Music</source>
        <translation>  🎵  音樂</translation>
    </message>
    <message>
        <source>  🔄  Converting</source>
        <translation>  🔄  轉換中</translation>
    </message>
    <message>
        <source>  ✅  Converted</source>
        <translation>  ✅  已轉換</translation>
    </message>
    <message>
        <source>  ⚙️  Settings</source>
        <translation>  ⚙️  設定</translation>
    </message>
    <message>
        <source>Apple Music Converter</source>
        <translation>Apple Music 轉換器</translation>
    </message>
    <message>
        <source>Seamlessly Download &amp; Convert Apple Music: Songs, Albums, Playlists to MP3 and More!</source>
        <translation>輕鬆下載並轉換 Apple Music：歌曲、專輯、播放列表轉為 MP3 等格式！</translation>
    </message>
    <message>
        <source>Browse</source>
        <translation>瀏覽</translation>
    </message>
    <message>
        <source>Start Download</source>
        <translation>開始下載</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>標題</translation>
    </message>
    <message>
        <source>Artist</source>
        <translation>演出者</translation>
    </message>
    <message>
        <source>Album</source>
        <translation>專輯</translation>
    </message>
    <message>
        <source>Duration</source>
        <translation>時長</translation>
    </message>
    <message>
        <source>Clear All</source>
        <translation>清除所選</translation>
    </message>
    <message>
        <source>Notice</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>请至少选择一项！</source>
        <translation>請至少選擇一項！</translation>
    </message>
    <message>
        <source>清空所有</source>
        <translation>清除所選</translation>
    </message>
    <message>
        <source>确定要删除 %1 个选中项吗？</source>
        <translation>確定要刪除 %1 個選取項目嗎？</translation>
    </message>
    <message>
        <source>总共: %1 | 已加载: %2 | 已选: %3</source>
        <translation>總計：%1 | 已載入：%2 | 已選取：%3</translation>
    </message>
    <message>
        <source>选择保存路径</source>
        <translation>選擇儲存位置</translation>
    </message>
    <message>
        <source>Attention</source>
        <translation>注意</translation>
    </message>
    <message>
        <source>Links are still being resolved. Please wait until the current batch has started.</source>
        <translation>仍在解析連結，請等目前的批次開始後再試。</translation>
    </message>
    <message>
        <source>请输入歌曲或播放列表 URL！</source>
        <translation>請輸入歌曲或播放列表的網址！</translation>
    </message>
    <message>
        <source>请选择保存位置！</source>
        <translation>請選擇儲存位置！</translation>
    </message>
    <message>
        <source>无效的 URL</source>
        <translation>無效的網址</translation>
    </message>
    <message>
        <source>未找到有效的 Apple music URL！请检查您的 URL。</source>
        <translation>找不到有效的 Apple Music 網址！請檢查您的網址。</translation>
    </message>
    <message>
        <source>解析失败</source>
        <translation>解析失敗</translation>
    </message>
    <message>
        <source>无法从 %1 个 URL 解析任何歌曲。

可能的原因：
• 歌曲受 DRM 保护
• URL 无效或已过期
• 请尝试其他歌曲或检查您的链接。</source>
        <translation>無法從 %1 個網址解析任何歌曲。

可能的原因：
• 歌曲受 DRM 保護
• 網址無效或已過期
• 請嘗試其他歌曲或檢查您的連結。</translation>
    </message>
    <message>
        <source>正在解析 URL</source>
        <translation>正在解析網址</translation>
    </message>
    <message>
        <source>正在分析 %1 个音乐源</source>
        <translation>正在分析 %1 個音樂來源</translation>
    </message>
    <message>
        <source>正在解析 URL %1/%2</source>
        <translation>正在解析網址 %1/%2</translation>
    </message>
    <message>
        <source>Waiting to download...</source>
        <translation>等待下載...</translation>
    </message>
    <message>
        <source>Downloading...</source>
        <translation>下載中...</translation>
    </message>
    <message>
        <source>Download completed</source>
        <translation>下載完成</translation>
    </message>
    <message>
        <source>Download failed</source>
        <translation>下載失敗</translation>
    </message>
    <message>
        <source>Downloads in Progress</source>
        <translation>下載進行中</translation>
    </message>
    <message>
        <source>There are %1 downloads in progress.

Are you sure you want to quit?
All active downloads will be cancelled.</source>
        <translation>還有 %1 個下載正在進行。

確定要結束嗎？
所有進行中的下載都將取消。</translation>
    </message>
    <message>
        <source>Catalogue unavailable</source>
        <translation>無法連線到音樂目錄</translation>
    </message>
    <message>
        <source>This build of Sonorift has no token endpoint configured, so it cannot reach the Apple Music catalogue.

To configure one, set SONORIFT_TOKEN_ENDPOINT_URL and SONORIFT_REQUEST_SIGNING_KEY as described in the section &quot;Build settings&quot; of the README.</source>
        <translation>此版本的 Sonorift 未設定權杖端點，因此無法連線到 Apple Music 目錄。

若要設定，請依照 README 中「Build settings」一節的說明設定 SONORIFT_TOKEN_ENDPOINT_URL 與 SONORIFT_REQUEST_SIGNING_KEY。</translation>
    </message>
    <message>
        <source>The Apple Music catalogue service could not be reached, so no link was resolved. Your links were not checked.

Reason: %1

Check your internet connection and press Start Download again.</source>
        <translation>無法連線到 Apple Music 目錄服務，因此沒有解析任何連結。你的連結並未被檢查。

原因：%1

請檢查網路連線，然後再按一次「開始下載」。</translation>
    </message>
    <message>
        <source>Connecting to the catalogue service</source>
        <translation>正在連線到目錄服務</translation>
    </message>
    <message>
        <source>Getting access to the catalogue, attempt %1 of %2...</source>
        <translation>正在取得目錄存取權，第 %1 次，共 %2 次…</translation>
    </message>
    <message>
        <source>Tracks still converting or waiting: %1.

Start the new batch anyway? They will be cancelled when it starts.</source>
        <translation>仍在轉換或等待中的曲目：%1。

仍要開始新的批次嗎？新批次開始時，這些曲目會被取消。</translation>
    </message>
    <message>
        <source>%1 of %2 tracks converted; %3 failed</source>
        <translation>已轉換 %1 首（共 %2 首），%3 首失敗</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>版本 %1</translation>
    </message>
    <message>
        <source>Convert your entire music collection with one click!</source>
        <translation>一鍵轉換您的整個音樂收藏！</translation>
    </message>
    <message>
        <source>Easily convert any audio format, unlock high-quality sound.</source>
        <translation>輕鬆轉換任何音訊格式，享受高品質音效。</translation>
    </message>
    <message>
        <source>Restart Failed</source>
        <translation>重新啟動失敗</translation>
    </message>
    <message>
        <source>Sonorift could not start again. Please start it yourself: it will open in the language you chose.</source>
        <translation>無法重新啟動 Sonorift。請自行啟動，它會以您選擇的語言開啟。</translation>
    </message>
</context>
<context>
    <name>ProcessRunner</name>
    <message>
        <source>Cannot write to the output folder: %1</source>
        <translation>無法寫入輸出資料夾：%1</translation>
    </message>
    <message>
        <source>Downloading...</source>
        <translation>下載中...</translation>
    </message>
    <message>
        <source>启动 yt-dlp 失败: %1</source>
        <translation>無法啟動 yt-dlp：%1</translation>
    </message>
    <message>
        <source>Processing metadata...</source>
        <translation>處理中繼資料...</translation>
    </message>
    <message>
        <source>Download failed</source>
        <translation>下載失敗</translation>
    </message>
    <message>
        <source>Downloaded file not found</source>
        <translation>找不到下載的檔案</translation>
    </message>
</context>
<context>
    <name>SettingsDialog</name>
    <message>
        <source>Settings</source>
        <translation>設定</translation>
    </message>
    <message>
        <source>Download Settings</source>
        <translation>下載設定</translation>
    </message>
    <message>
        <source>Configure the maximum number of concurrent downloads</source>
        <translation>設定可同時進行的下載數量上限</translation>
    </message>
    <message>
        <source>⚡ Maximum Downloads:</source>
        <translation>⚡ 最大同時下載數：</translation>
    </message>
</context>
<context>
    <name>TrackItemWidget</name>
    <message>
        <source>等待下载…</source>
        <translation>等待下載…</translation>
    </message>
    <message>
        <source>Song Title</source>
        <translation>歌曲名稱</translation>
    </message>
    <message>
        <source>Artist Name</source>
        <translation>藝人名稱</translation>
    </message>
    <message>
        <source>Waiting to download...</source>
        <translation>等待下載...</translation>
    </message>
    <message>
        <source>下载完成</source>
        <translation>下載完成</translation>
    </message>
    <message>
        <source>下载失败</source>
        <translation>下載失敗</translation>
    </message>
    <message>
        <source>失败</source>
        <translation>失敗</translation>
    </message>
    <message>
        <source>错误</source>
        <translation>錯誤</translation>
    </message>
    <message>
        <source>下载中…</source>
        <translation>下載中…</translation>
    </message>
    <message>
        <source>下载</source>
        <translation>下載</translation>
    </message>
    <message>
        <source>等待</source>
        <translation>等待</translation>
    </message>
</context>
<context>
    <name>TrackListWidget</name>
    <message>
        <source>正在加载更多...</source>
        <translation>正在載入更多...</translation>
    </message>
    <message>
        <source>✓ 所有数据已加载</source>
        <translation>✓ 已全部載入</translation>
    </message>
    <message>
        <source>⏳ 正在加载更多...</source>
        <translation>⏳ 正在載入更多...</translation>
    </message>
</context>
<context>
    <name>TrackRowWidget</name>
    <message>
        <source>Form</source>
        <translation>表單</translation>
    </message>
    <message>
        <source>Song Title</source>
        <translation>歌曲名稱</translation>
    </message>
    <message>
        <source>Artist</source>
        <translation>演出者</translation>
    </message>
    <message>
        <source>Album</source>
        <translation>專輯</translation>
    </message>
    <message>
        <source>00:00</source>
        <translation>00:00</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>開啟</translation>
    </message>
    <message>
        <source>确认删除</source>
        <translation>確認刪除</translation>
    </message>
    <message>
        <source>确定要删除文件吗？
%1</source>
        <translation>確定要刪除檔案嗎？
%1</translation>
    </message>
    <message>
        <source>错误</source>
        <translation>錯誤</translation>
    </message>
    <message>
        <source>删除文件失败！</source>
        <translation>刪除檔案失敗！</translation>
    </message>
    <message>
        <source>无法确定要打开的文件夹。</source>
        <translation>無法確定要開啟的資料夾。</translation>
    </message>
    <message>
        <source>下载完成</source>
        <translation>下載完成</translation>
    </message>
</context>
<context>
    <name>TranscodeWorker</name>
    <message>
        <source>Downloading cover art...</source>
        <translation>下載封面中...</translation>
    </message>
    <message>
        <source>Converting to %1...</source>
        <translation>正在轉換為 %1...</translation>
    </message>
</context>
<context>
    <name>YtDlpUpdateDialog</name>
    <message>
        <source>Updating...</source>
        <translation>正在更新…</translation>
    </message>
    <message>
        <source>Preparing update...</source>
        <translation>正在準備更新…</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>yt-dlp Update</source>
        <translation>yt-dlp 更新</translation>
    </message>
    <message>
        <source>Downloading update... %1%</source>
        <translation>正在下載更新… %1%</translation>
    </message>
    <message>
        <source>The program has been updated to the latest version.</source>
        <translation>程式已更新至最新版本。</translation>
    </message>
    <message>
        <source>Update canceled.</source>
        <translation>已取消更新。</translation>
    </message>
    <message>
        <source>Update failed: %1</source>
        <translation>更新失敗：%1</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>關閉</translation>
    </message>
</context>
<context>
    <name>YtDlpUpdater</name>
    <message>
        <source>Network error: </source>
        <translation>網路錯誤：</translation>
    </message>
    <message>
        <source>Update canceled</source>
        <translation>已取消更新</translation>
    </message>
    <message>
        <source>Downloaded update package does not match server version</source>
        <translation>下載的更新套件與伺服器版本不符</translation>
    </message>
    <message>
        <source>Download stalled</source>
        <translation>下載停滯</translation>
    </message>
    <message>
        <source>Download timed out</source>
        <translation>下載逾時</translation>
    </message>
    <message>
        <source>Download error: </source>
        <translation>下載錯誤：</translation>
    </message>
    <message>
        <source>Downloaded update is empty</source>
        <translation>下載的更新是空的</translation>
    </message>
    <message>
        <source>MD5 checksum mismatch</source>
        <translation>MD5 校驗碼不符</translation>
    </message>
    <message>
        <source>Cannot create update directory: </source>
        <translation>無法建立更新資料夾：</translation>
    </message>
    <message>
        <source>Cannot write: </source>
        <translation>無法寫入：</translation>
    </message>
    <message>
        <source>Cannot write complete update: </source>
        <translation>無法完整寫入更新：</translation>
    </message>
    <message>
        <source>File in use, will apply on next launch</source>
        <translation>檔案使用中，將於下次啟動時套用</translation>
    </message>
    <message>
        <source>Cannot replace exe</source>
        <translation>無法取代執行檔</translation>
    </message>
    <message>
        <source>Update package is too large</source>
        <translation>更新套件過大</translation>
    </message>
    <message>
        <source>SHA-256 checksum mismatch</source>
        <translation>SHA-256 校驗碼不符</translation>
    </message>
</context>
</TS>
