<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja">
<context>
    <name>MainWindow</name>
    <message>
        <source>Paste Apple music link(s) here...</source>
        <translation>ここに Apple Music のリンクを貼り付け...</translation>
    </message>
    <message>
        <source>Select output folder...</source>
        <translation>出力フォルダーを選択...</translation>
    </message>
    <message>
        <source>About Sonorift</source>
        <translation>Sonorift について</translation>
    </message>
    <message>
        <source>No conversion task

Add some music URLs starting from the music page</source>
        <translation>変換タスクはありません

「ミュージック」ページから音楽のリンクを追加してください</translation>
    </message>
    <message>
        <source>Quillon - Apple Music Converter</source>
        <translation>Quillon - Apple Music コンバーター</translation>
    </message>
    <message>
        <source>  🎵  Music</source>
        <translation>  🎵  ミュージック</translation>
    </message>
    <message>
        <source>  🔄  Converting</source>
        <translation>  🔄  変換中</translation>
    </message>
    <message>
        <source>  ✅  Converted</source>
        <translation>  ✅  変換済み</translation>
    </message>
    <message>
        <source>  ⚙️  Settings</source>
        <translation>  ⚙️  設定</translation>
    </message>
    <message>
        <source>Apple Music Converter</source>
        <translation>Apple Music コンバーター</translation>
    </message>
    <message>
        <source>Seamlessly Download &amp; Convert Apple Music: Songs, Albums, Playlists to MP3 and More!</source>
        <translation>Apple Music の曲・アルバム・プレイリストを MP3 などにかんたん変換！</translation>
    </message>
    <message>
        <source>Browse</source>
        <translation>参照</translation>
    </message>
    <message>
        <source>Start Download</source>
        <translation>ダウンロード開始</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>タイトル</translation>
    </message>
    <message>
        <source>Artist</source>
        <translation>アーティスト</translation>
    </message>
    <message>
        <source>Album</source>
        <translation>アルバム</translation>
    </message>
    <message>
        <source>Duration</source>
        <translation>再生時間</translation>
    </message>
    <message>
        <source>Clear All</source>
        <translation>選択を削除</translation>
    </message>
</context>
<context>
    <name>ProcessRunner</name>
    <message>
        <source>Cannot write to the output folder: %1</source>
        <translation>出力フォルダーに書き込めません: %1</translation>
    </message>
    <message>
        <source>Downloading...</source>
        <translation>ダウンロード中...</translation>
    </message>
    <message>
        <source>启动 yt-dlp 失败: %1</source>
        <translation>yt-dlp を起動できません: %1</translation>
    </message>
    <message>
        <source>Processing metadata...</source>
        <translation>メタデータを処理中...</translation>
    </message>
</context>
<context>
    <name>TranscodeWorker</name>
    <message>
        <source>Downloading cover art...</source>
        <translation>カバーアートをダウンロード中...</translation>
    </message>
    <message>
        <source>Converting to %1...</source>
        <translation>%1 に変換中...</translation>
    </message>
</context>
</TS>
