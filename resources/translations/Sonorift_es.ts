<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es">
<context>
    <name>MainWindow</name>
    <message>
        <source>Paste Apple music link(s) here...</source>
        <translation>Pega aquí tus enlaces de Apple Music...</translation>
    </message>
    <message>
        <source>Select output folder...</source>
        <translation>Selecciona la carpeta de salida...</translation>
    </message>
    <message>
        <source>About Sonorift</source>
        <translation>Acerca de Sonorift</translation>
    </message>
    <message>
        <source>No conversion task

Add some music URLs starting from the music page</source>
        <translation>No hay conversiones

Añade enlaces de música desde la página Música</translation>
    </message>
    <message>
        <source>Quillon - Apple Music Converter</source>
        <translation>Quillon - Conversor de Apple Music</translation>
    </message>
    <message>
        <source>  🎵  Music</source>
        <translation>  🎵  Música</translation>
    </message>
    <message>
        <source>  🔄  Converting</source>
        <translation>  🔄  Convirtiendo</translation>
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
        <translation>Conversor de Apple Music</translation>
    </message>
    <message>
        <source>Seamlessly Download &amp; Convert Apple Music: Songs, Albums, Playlists to MP3 and More!</source>
        <translation>Descarga y convierte canciones, álbumes y listas de Apple Music a MP3 y más.</translation>
    </message>
    <message>
        <source>Browse</source>
        <translation>Examinar</translation>
    </message>
    <message>
        <source>Start Download</source>
        <translation>Descargar</translation>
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
        <translation>Duración</translation>
    </message>
    <message>
        <source>Clear All</source>
        <translation>Eliminar</translation>
    </message>
</context>
<context>
    <name>ProcessRunner</name>
    <message>
        <source>Cannot write to the output folder: %1</source>
        <translation>No se puede escribir en la carpeta de salida: %1</translation>
    </message>
    <message>
        <source>Downloading...</source>
        <translation>Descargando...</translation>
    </message>
    <message>
        <source>启动 yt-dlp 失败: %1</source>
        <translation>No se pudo iniciar yt-dlp: %1</translation>
    </message>
    <message>
        <source>Processing metadata...</source>
        <translation>Procesando metadatos...</translation>
    </message>
</context>
<context>
    <name>TranscodeWorker</name>
    <message>
        <source>Downloading cover art...</source>
        <translation>Descargando la portada...</translation>
    </message>
    <message>
        <source>Converting to %1...</source>
        <translation>Convirtiendo a %1...</translation>
    </message>
</context>
</TS>
