<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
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
</TS>
