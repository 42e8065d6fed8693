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
</TS>
