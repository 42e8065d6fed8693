<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_TW">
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
</TS>
