<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pt">
<context>
    <name>MainWindow</name>
    <message>
        <source>Paste Apple music link(s) here...</source>
        <translation>Cole aqui os links do Apple Music...</translation>
    </message>
    <message>
        <source>Select output folder...</source>
        <translation>Selecione a pasta de saída...</translation>
    </message>
    <message>
        <source>About Sonorift</source>
        <translation>Sobre o Sonorift</translation>
    </message>
    <message>
        <source>No conversion task

Add some music URLs starting from the music page</source>
        <translation>Nenhuma conversão

Adicione links de música na página Música</translation>
    </message>
    <message>
        <source>Quillon - Apple Music Converter</source>
        <translation>Quillon - Conversor do Apple Music</translation>
    </message>
    <message>
        <source>  🎵  Music</source>
        <translation>  🎵  Música</translation>
    </message>
    <message>
        <source>  🔄  Converting</source>
        <translation>  🔄  Convertendo</translation>
    </message>
    <message>
        <source>  ✅  Converted</source>
        <translation>  ✅  Convertidos</translation>
    </message>
    <message>
        <source>  ⚙️  Settings</source>
        <translation>  ⚙️  Ajustes</translation>
    </message>
    <message>
        <source>Apple Music Converter</source>
        <translation>Conversor do Apple Music</translation>
    </message>
    <message>
        <source>Seamlessly Download &amp; Convert Apple Music: Songs, Albums, Playlists to MP3 and More!</source>
        <translation>Baixe e converta músicas, álbuns e playlists do Apple Music para MP3 e mais!</translation>
    </message>
    <message>
        <source>Browse</source>
        <translation>Procurar</translation>
    </message>
    <message>
        <source>Start Download</source>
        <translation>Baixar</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>Título</translation>
    </message>
    <message>
        <source>Artist</source>
        <translation>Artista</translation>
    </message>
    <message>
        <source>Album</source>
        <translation>Álbum</translation>
    </message>
    <message>
        <source>Duration</source>
        <translation>Duração</translation>
    </message>
    <message>
        <source>Clear All</source>
        <translation>Remover</translation>
    </message>
</context>
<context>
    <name>ProcessRunner</name>
    <message>
        <source>Cannot write to the output folder: %1</source>
        <translation>Não é possível gravar na pasta de saída: %1</translation>
    </message>
    <message>
        <source>Downloading...</source>
        <translation>Baixando...</translation>
    </message>
    <message>
        <source>启动 yt-dlp 失败: %1</source>
        <translation>Não foi possível iniciar o yt-dlp: %1</translation>
    </message>
    <message>
        <source>Processing metadata...</source>
        <translation>Processando metadados...</translation>
    </message>
</context>
<context>
    <name>TranscodeWorker</name>
    <message>
        <source>Downloading cover art...</source>
        <translation>Baixando a capa...</translation>
    </message>
    <message>
        <source>Converting to %1...</source>
        <translation>Convertendo para %1...</translation>
    </message>
</context>
</TS>
