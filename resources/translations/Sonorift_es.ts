<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es">
<context>
    <name>AppleMusicTokenManager</name>
    <message>
        <source>No answer within %1 s</source>
        <translation>Sin respuesta en %1 s</translation>
    </message>
</context>
<context>
    <name>CustomTitleBar</name>
    <message>
        <source>About</source>
        <translation>Acerca de</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Idioma</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Ayuda</translation>
    </message>
    <message>
        <source>Support</source>
        <translation>Soporte</translation>
    </message>
    <message>
        <source>Language Changed</source>
        <translation>Idioma cambiado</translation>
    </message>
    <message>
        <source>Language has been changed.

The application will restart now.</source>
        <translation>Se ha cambiado el idioma.

La aplicación se reiniciará ahora.</translation>
    </message>
    <message>
        <source>Change Language</source>
        <translation>Cambiar idioma</translation>
    </message>
    <message>
        <source>The new language takes effect after a restart, which stops the %1 downloads in progress.

Restart now?</source>
        <translation>El nuevo idioma se aplica tras reiniciar, lo que detiene las %1 descargas en curso.

¿Reiniciar ahora?</translation>
    </message>
</context>
<context>
    <name>FormatDialog</name>
    <message>
        <source>Output Settings</source>
        <translation>Ajustes de salida</translation>
    </message>
    <message>
        <source>🎵 Output Format</source>
        <translation>🎵 Formato de salida</translation>
    </message>
    <message>
        <source>Audio Format</source>
        <translation>Formato de audio</translation>
    </message>
    <message>
        <source>Most compatible</source>
        <translation>El más compatible</translation>
    </message>
    <message>
        <source>Lossless quality</source>
        <translation>Calidad sin pérdida</translation>
    </message>
    <message>
        <source>Apple devices</source>
        <translation>Dispositivos Apple</translation>
    </message>
    <message>
        <source>iTunes format</source>
        <translation>Formato de iTunes</translation>
    </message>
    <message>
        <source>Uncompressed</source>
        <translation>Sin comprimir</translation>
    </message>
    <message>
        <source>Quality:</source>
        <translation>Calidad:</translation>
    </message>
    <message>
        <source>Best (320 kbps)</source>
        <translation>Máxima (320 kbps)</translation>
    </message>
    <message>
        <source>High (256 kbps)</source>
        <translation>Alta (256 kbps)</translation>
    </message>
    <message>
        <source>Medium (192 kbps)</source>
        <translation>Media (192 kbps)</translation>
    </message>
    <message>
        <source>Standard (128 kbps)</source>
        <translation>Estándar (128 kbps)</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Iniciar</translation>
    </message>
</context>
<context>
    <name>LinkManager</name>
    <message>
        <source>配置错误</source>
        <translation>Error de configuración</translation>
    </message>
    <message>
        <source>无法加载页面链接。

请联系技术支持或重新安装软件。</source>
        <translation>No se pudo cargar el enlace de la página.

Ponte en contacto con el soporte técnico o vuelve a instalar el programa.</translation>
    </message>
    <message>
        <source>无法打开浏览器</source>
        <translation>No se puede abrir el navegador</translation>
    </message>
    <message>
        <source>无法打开默认浏览器。

请手动复制链接访问：
%1</source>
        <translation>No se puede abrir el navegador predeterminado.

Copia este enlace y ábrelo manualmente:
%1</translation>
    </message>
</context>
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
    <message>
        <source>Notice</source>
        <translation>Aviso</translation>
    </message>
    <message>
        <source>请至少选择一项！</source>
        <translation>Selecciona al menos un elemento.</translation>
    </message>
    <message>
        <source>清空所有</source>
        <translation>Eliminar</translation>
    </message>
    <message>
        <source>确定要删除 %1 个选中项吗？</source>
        <translation>¿Quitar de la lista los %1 elementos seleccionados?</translation>
    </message>
    <message>
        <source>总共: %1 | 已加载: %2 | 已选: %3</source>
        <translation>Total: %1 | Cargados: %2 | Seleccionados: %3</translation>
    </message>
    <message>
        <source>选择保存路径</source>
        <translation>Elegir carpeta de destino</translation>
    </message>
    <message>
        <source>Attention</source>
        <translation>Atención</translation>
    </message>
    <message>
        <source>Links are still being resolved. Please wait until the current batch has started.</source>
        <translation>Aún se están analizando los enlaces. Espera a que empiece el lote actual.</translation>
    </message>
    <message>
        <source>请输入歌曲或播放列表 URL！</source>
        <translation>Introduce la URL de una canción o lista.</translation>
    </message>
    <message>
        <source>请选择保存位置！</source>
        <translation>Elige dónde guardar los archivos.</translation>
    </message>
    <message>
        <source>无效的 URL</source>
        <translation>URL no válida</translation>
    </message>
    <message>
        <source>未找到有效的 Apple music URL！请检查您的 URL。</source>
        <translation>No se encontró ninguna URL válida de Apple Music. Revisa tus enlaces.</translation>
    </message>
    <message>
        <source>解析失败</source>
        <translation>Error de análisis</translation>
    </message>
    <message>
        <source>无法从 %1 个 URL 解析任何歌曲。

可能的原因：
• 歌曲受 DRM 保护
• URL 无效或已过期
• 请尝试其他歌曲或检查您的链接。</source>
        <translation>No se pudo obtener ninguna canción de %1 URL.

Posibles causas:
• La canción está protegida con DRM
• La URL no es válida o ha caducado
• Prueba con otra canción o revisa el enlace.</translation>
    </message>
    <message>
        <source>正在解析 URL</source>
        <translation>Analizando enlaces</translation>
    </message>
    <message>
        <source>正在分析 %1 个音乐源</source>
        <translation>Analizando %1 fuentes de música</translation>
    </message>
    <message>
        <source>正在解析 URL %1/%2</source>
        <translation>Analizando enlace %1/%2</translation>
    </message>
    <message>
        <source>Waiting to download...</source>
        <translation>En espera de descarga...</translation>
    </message>
    <message>
        <source>Downloading...</source>
        <translation>Descargando...</translation>
    </message>
    <message>
        <source>Download completed</source>
        <translation>Descarga completada</translation>
    </message>
    <message>
        <source>Download failed</source>
        <translation>Error en la descarga</translation>
    </message>
    <message>
        <source>Downloads in Progress</source>
        <translation>Descargas en curso</translation>
    </message>
    <message>
        <source>There are %1 downloads in progress.

Are you sure you want to quit?
All active downloads will be cancelled.</source>
        <translation>Hay %1 descargas en curso.

¿Seguro que quieres salir?
Se cancelarán todas las descargas activas.</translation>
    </message>
    <message>
        <source>Catalogue unavailable</source>
        <translation>Catálogo no disponible</translation>
    </message>
    <message>
        <source>This build of Sonorift has no token endpoint configured, so it cannot reach the Apple Music catalogue.

To configure one, set SONORIFT_TOKEN_ENDPOINT_URL and SONORIFT_REQUEST_SIGNING_KEY as described in the section &quot;Build settings&quot; of the README.</source>
        <translation>Esta compilación de Sonorift no tiene configurado ningún punto de acceso de token, así que no puede llegar al catálogo de Apple Music.

Para configurarlo, define SONORIFT_TOKEN_ENDPOINT_URL y SONORIFT_REQUEST_SIGNING_KEY como se describe en la sección «Build settings» del README.</translation>
    </message>
    <message>
        <source>The Apple Music catalogue service could not be reached, so no link was resolved. Your links were not checked.

Reason: %1

Check your internet connection and press Start Download again.</source>
        <translation>No se pudo conectar con el servicio del catálogo de Apple Music, así que no se analizó ningún enlace. Tus enlaces no se comprobaron.

Motivo: %1

Comprueba tu conexión a Internet y vuelve a pulsar «Descargar».</translation>
    </message>
    <message>
        <source>Connecting to the catalogue service</source>
        <translation>Conectando con el servicio del catálogo</translation>
    </message>
    <message>
        <source>Getting access to the catalogue, attempt %1 of %2...</source>
        <translation>Obteniendo acceso al catálogo, intento %1 de %2...</translation>
    </message>
    <message>
        <source>Tracks still converting or waiting: %1.

Start the new batch anyway? They will be cancelled when it starts.</source>
        <translation>Pistas aún en conversión o en espera: %1.

¿Iniciar el nuevo lote de todos modos? Se cancelarán cuando empiece.</translation>
    </message>
    <message>
        <source>%1 of %2 tracks converted; %3 failed</source>
        <translation>%1 de %2 pistas convertidas; %3 fallaron</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>Versión %1</translation>
    </message>
    <message>
        <source>Convert your entire music collection with one click!</source>
        <translation>¡Convierte toda tu colección de música con un clic!</translation>
    </message>
    <message>
        <source>Easily convert any audio format, unlock high-quality sound.</source>
        <translation>Convierte fácilmente cualquier formato de audio y disfruta de un sonido de alta calidad.</translation>
    </message>
    <message>
        <source>Restart Failed</source>
        <translation>Error al reiniciar</translation>
    </message>
    <message>
        <source>Sonorift could not start again. Please start it yourself: it will open in the language you chose.</source>
        <translation>Sonorift no pudo reiniciarse. Ábrelo tú mismo: se abrirá en el idioma que elegiste.</translation>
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
    <message>
        <source>Download failed</source>
        <translation>Error en la descarga</translation>
    </message>
    <message>
        <source>Downloaded file not found</source>
        <translation>No se encontró el archivo descargado</translation>
    </message>
</context>
<context>
    <name>SettingsDialog</name>
    <message>
        <source>Settings</source>
        <translation>Ajustes</translation>
    </message>
    <message>
        <source>Download Settings</source>
        <translation>Ajustes de descarga</translation>
    </message>
    <message>
        <source>Configure the maximum number of concurrent downloads</source>
        <translation>Configura el número máximo de descargas simultáneas</translation>
    </message>
    <message>
        <source>⚡ Maximum Downloads:</source>
        <translation>⚡ Máximo de descargas:</translation>
    </message>
</context>
<context>
    <name>TrackItemWidget</name>
    <message>
        <source>等待下载…</source>
        <translation>En espera de descarga…</translation>
    </message>
    <message>
        <source>Song Title</source>
        <translation>Título de la canción</translation>
    </message>
    <message>
        <source>Artist Name</source>
        <translation>Nombre del artista</translation>
    </message>
    <message>
        <source>Waiting to download...</source>
        <translation>En espera de descarga...</translation>
    </message>
    <message>
        <source>下载完成</source>
        <translation>Descarga completada</translation>
    </message>
    <message>
        <source>下载失败</source>
        <translation>Descarga fallida</translation>
    </message>
    <message>
        <source>失败</source>
        <translation>Fallido</translation>
    </message>
    <message>
        <source>错误</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>下载中…</source>
        <translation>Descargando…</translation>
    </message>
    <message>
        <source>下载</source>
        <translation>Descarga</translation>
    </message>
    <message>
        <source>等待</source>
        <translation>En espera</translation>
    </message>
</context>
<context>
    <name>TrackListWidget</name>
    <message>
        <source>正在加载更多...</source>
        <translation>Cargando más...</translation>
    </message>
    <message>
        <source>✓ 所有数据已加载</source>
        <translation>✓ Todo cargado</translation>
    </message>
    <message>
        <source>⏳ 正在加载更多...</source>
        <translation>⏳ Cargando más...</translation>
    </message>
</context>
<context>
    <name>TrackRowWidget</name>
    <message>
        <source>Form</source>
        <translation>Formulario</translation>
    </message>
    <message>
        <source>Song Title</source>
        <translation>Título de la canción</translation>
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
        <source>00:00</source>
        <translation>00:00</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Abrir</translation>
    </message>
    <message>
        <source>确认删除</source>
        <translation>Confirmar eliminación</translation>
    </message>
    <message>
        <source>确定要删除文件吗？
%1</source>
        <translation>¿Seguro que quieres eliminar el archivo?
%1</translation>
    </message>
    <message>
        <source>错误</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>删除文件失败！</source>
        <translation>¡No se pudo eliminar el archivo!</translation>
    </message>
    <message>
        <source>无法确定要打开的文件夹。</source>
        <translation>No se puede determinar qué carpeta abrir.</translation>
    </message>
    <message>
        <source>下载完成</source>
        <translation>Descarga completada</translation>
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
<context>
    <name>YtDlpUpdateDialog</name>
    <message>
        <source>Updating...</source>
        <translation>Actualizando...</translation>
    </message>
    <message>
        <source>Preparing update...</source>
        <translation>Preparando la actualización...</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>yt-dlp Update</source>
        <translation>Actualización de yt-dlp</translation>
    </message>
    <message>
        <source>Downloading update... %1%</source>
        <translation>Descargando la actualización... %1&#xa0;%</translation>
    </message>
    <message>
        <source>The program has been updated to the latest version.</source>
        <translation>El programa se ha actualizado a la última versión.</translation>
    </message>
    <message>
        <source>Update canceled.</source>
        <translation>Actualización cancelada.</translation>
    </message>
    <message>
        <source>Update failed: %1</source>
        <translation>Error en la actualización: %1</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Cerrar</translation>
    </message>
</context>
<context>
    <name>YtDlpUpdater</name>
    <message>
        <source>Network error: </source>
        <translation>Error de red: </translation>
    </message>
    <message>
        <source>Update canceled</source>
        <translation>Actualización cancelada</translation>
    </message>
    <message>
        <source>Downloaded update package does not match server version</source>
        <translation>El paquete de actualización descargado no coincide con la versión del servidor</translation>
    </message>
    <message>
        <source>Download stalled</source>
        <translation>Descarga detenida</translation>
    </message>
    <message>
        <source>Download timed out</source>
        <translation>Se agotó el tiempo de descarga</translation>
    </message>
    <message>
        <source>Download error: </source>
        <translation>Error de descarga: </translation>
    </message>
    <message>
        <source>Downloaded update is empty</source>
        <translation>La actualización descargada está vacía</translation>
    </message>
    <message>
        <source>MD5 checksum mismatch</source>
        <translation>La suma de comprobación MD5 no coincide</translation>
    </message>
    <message>
        <source>Cannot create update directory: </source>
        <translation>No se puede crear la carpeta de actualización: </translation>
    </message>
    <message>
        <source>Cannot write: </source>
        <translation>No se puede escribir: </translation>
    </message>
    <message>
        <source>Cannot write complete update: </source>
        <translation>No se puede escribir la actualización completa: </translation>
    </message>
    <message>
        <source>File in use, will apply on next launch</source>
        <translation>Archivo en uso; se aplicará en el próximo inicio</translation>
    </message>
    <message>
        <source>Cannot replace exe</source>
        <translation>No se puede reemplazar el ejecutable</translation>
    </message>
    <message>
        <source>Update package is too large</source>
        <translation>El paquete de actualización es demasiado grande</translation>
    </message>
    <message>
        <source>SHA-256 checksum mismatch</source>
        <translation>La suma de comprobación SHA-256 no coincide</translation>
    </message>
</context>
</TS>
